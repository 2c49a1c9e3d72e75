#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or a system, ICU, GLib or Qt header outside the layer that owns it.
# Usage: scripts/check-layers.sh [SRC_DIR]   (default: the project's src/)
# Prints one line per offending include, "FILE:LINE: WHAT", and exits 1 when there is any.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="${1:-$here/src}"
cd "$src"

# The layers, each with the project folders it may include from. A folder not
# named here belongs to no layer, and any file in it is reported.
declare -A may_include=(
  [base]="base"
  [platform]="base platform"
  [platform/posix]="base platform platform/posix"
  [platform/win32]="base platform platform/win32"
  [text]="base platform text"
  [listing]="base platform text listing"
  [pathutil]="base platform pathutil"
  [output]="base platform text listing output"
  [window]="base platform text listing output pathutil window"
  [window/qt]="base platform text listing output pathutil window window/qt"
  [window/win32]="base platform platform/win32 text listing output pathutil window window/win32"
  [cli]="base platform text listing output pathutil window cli"
  [app]="base platform text listing output pathutil window window/qt window/win32 app"
)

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

layer_of() {
  local dir
  dir="$(dirname "$1")"
  while [ "$dir" != "." ]; do
    if [ -n "${may_include[$dir]+set}" ]; then
      echo "$dir"
      return
    fi
    dir="$(dirname "$dir")"
  done
  echo ""
}

# The layer a project header belongs to: its folder, or the nearest named one above.
layer_of_header() { layer_of "$1"; }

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
      target="$(layer_of_header "$header")"
      if [ -z "$target" ] || [[ "$allowed" != *" $target "* ]]; then
        report "$file:$line_no: $layer includes \"$header\" of ${target:-no layer}"
      fi
      continue
    fi
    [[ "$standard_headers" == *" $header "* ]] && continue
    owners="$(owner_of_system_header "$header")"
    if [[ " $owners " != *" $layer "* ]]; then
      report "$file:$line_no: $layer includes <$header>, which belongs to ${owners// /, }"
    fi
  done < "$file"
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$violations" -gt 0 ]; then
  echo "$violations include(s) break the layering" >&2
  exit 1
fi
