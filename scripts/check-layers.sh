#!/usr/bin/env bash
# Fails when a file of src/, tests/ or bench/ includes a header of a layer above its own, or a system, ICU, GLib or
# Qt header outside the layer that owns it.
# Usage: scripts/check-layers.sh [ROOT]          (default: the project; ROOT holds src/, and tests/ and bench/ if any)
#        scripts/check-layers.sh --table         the table of the layers, one "LAYER: MAY INCLUDE..." line each
#        scripts/check-layers.sh --doc PAGE      fails unless the table of PAGE's "## Layers" section is this one
# The layers come from cmake/TrevikLayers.cmake, which the build links the libraries by.
# Prints one line per offending include, "FILE:LINE: WHAT", and exits 1 when there is any.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
print_table=false
doc=""
if [ "${1:-}" = "--table" ]; then
  print_table=true
  shift
elif [ "${1:-}" = "--doc" ]; then
  doc="$(realpath "${2:?--doc needs the page to compare}")"
  shift 2
fi
root="${1:-$here}"
cd "$root"

# The layers, each with the project folders it may include from, as cmake/TrevikLayers.cmake declares them. A
# folder not named there belongs to no layer, and any file in it is reported.
declare -A may_include=()
layers="$("${CMAKE_COMMAND:-cmake}" -P "$here/cmake/TrevikLayers.cmake")" || { echo "cmake/TrevikLayers.cmake does not give the layers." >&2; exit 2; }
while IFS= read -r row; do
  may_include[${row%%: *}]="${row#*: }"
done <<<"$layers"

table() { echo "$layers" | sort; }
if $print_table; then
  table
  exit 0
fi
if [ -n "$doc" ]; then
  # The rows of the page's layer table: | `LAYER` | what it holds | `A` `B` ... |
  shown="$(awk -F'|' '/^## /{inside = ($0 == "## Layers")} inside && $2 ~ /^ `/ {
      layer = $2; includes = $(NF-1); gsub(/[` ]/, "", layer); gsub(/`/, "", includes)
      gsub(/^ +| +$/, "", includes); gsub(/ +/, " ", includes); print layer ": " includes }' "$doc" | sort)"
  if ! difference="$(diff <(table) <(echo "$shown"))"; then
    echo "The layer table of $doc differs from cmake/TrevikLayers.cmake's (< declared, > on the page):"
    echo "$difference"
    exit 1
  fi
  exit 0
fi

# Which layers own which headers from outside the project. The standard C++
# library may be included anywhere.
owner_of_system_header() {
  case "$1" in
    Q*|QtCore/*|QtGui/*|QtWidgets/*|QtTest/*) echo "window/qt app" ;;
    unicode/*|glib.h|glib/*|gio/*|glib-object.h) echo "platform/posix" ;;
    windows.h|winbase.h|winnls.h|shlobj.h|shellapi.h|shlwapi.h|commctrl.h|objbase.h) echo "platform/win32 window/win32" ;;
    *) echo "platform/posix platform/win32 window/win32" ;;
  esac
}

standard_headers=" algorithm any array atomic barrier bit bitset charconv chrono cmath codecvt compare complex concepts
  condition_variable coroutine deque exception execution expected filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
  memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
  semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
  syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray
  variant vector version cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype "
standard_headers=" $(echo $standard_headers) "  # one blank between names, none at the line ends

# The layer of a path relative to ROOT: src/X/... is layer X, tests/X/... is
# tests/X, bench/... is bench; the nearest named folder above the file.
layer_of() {
  local dir
  dir="$(dirname "$1")"
  case "$dir" in src) dir="." ;; src/*) dir="${dir#src/}" ;; esac
  while [ "$dir" != "." ] && [ "$dir" != "/" ]; do
    if [ -n "${may_include[$dir]+set}" ]; then
      echo "$dir"
      return
    fi
    dir="$(dirname "$dir")"
  done
  echo ""
}

# The layer of a header that `file` includes in quotes. A bare name lies
# beside the file; a path is looked for where the compiler looks, in src/
# and then in tests/, and is taken as src/'s when it is in neither.
layer_of_header() {
  local file="$1" header="$2"
  if [[ "$header" != */* ]]; then
    layer_of "$file"
  elif [[ "$header" == ../* || "$header" == ./* ]]; then
    layer_of "$(realpath -m --relative-to=. "$(dirname "$file")/$header")"
  elif [ -e "tests/$header" ] && [ ! -e "src/$header" ]; then
    layer_of "tests/$header"
  else
    layer_of "src/$header"
  fi
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'

violations=0
report() {
  echo "$1"
  violations=$((violations + 1))
}

while IFS= read -r -d '' file; do
  file="${file#./}"
  layer="$(layer_of "$file")"
  if [ -z "$layer" ]; then
    report "$file:1: belongs to no layer"
    continue
  fi
  allowed=" ${may_include[$layer]} "
  line_no=0
  while IFS= read -r line; do
    line_no=$((line_no + 1))
    [[ "$line" =~ $include_pattern ]] || continue
    kind="${BASH_REMATCH[1]}"
    header="${BASH_REMATCH[2]}"
    if [ "$kind" = '"' ]; then
      # The compiler finds a path relative to the file beside it, past every include root: in the program's code
      # a header is named from its root ("run/words.h") or, in its own folder, by its name alone.
      if [[ "$file" == src/* && "/$header" == */../* ]]; then
        report "$file:$line_no: $layer includes \"$header\" by a relative path out of its folder"
        continue
      fi
      target="$(layer_of_header "$file" "$header")"
      if [ -z "$target" ] || [[ "$allowed" != *" $target "* ]]; then
        report "$file:$line_no: $layer includes \"$header\" of ${target:-no layer}"
      fi
      continue
    fi
    [[ "$standard_headers" == *" $header "* ]] && continue
    # The tests and the benchmark may ask the system directly to lay out
    # their scenes; only Qt stays with those that drive the Qt window.
    if [[ "$layer" == tests/* || "$layer" == bench ]]; then
      case "$header" in
        Q*|QtCore/*|QtGui/*|QtWidgets/*|QtTest/*) ;;
        *) continue ;;
      esac
      [[ " tests/window/qt tests/packaging bench " == *" $layer "* ]] && continue
      report "$file:$line_no: $layer includes <$header>, which belongs to tests/window/qt, tests/packaging, bench"
      continue
    fi
    owners="$(owner_of_system_header "$header")"
    if [[ " $owners " != *" $layer "* ]]; then
      report "$file:$line_no: $layer includes <$header>, which belongs to ${owners// /, }"
    fi
  done < "$file"
done < <(find src tests bench -type f \( -name '*.h' -o -name '*.cpp' \) -not -path 'tests/layers/*' -print0 2>/dev/null | sort -z)

if [ "$violations" -gt 0 ]; then
  echo "$violations include(s) break the layering" >&2
  exit 1
fi
