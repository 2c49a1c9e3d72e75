# Sourced by the scripts: the one rule for commands that need root, and the Build-Depends of debian/control.

# as_root COMMAND...: runs COMMAND as root: directly when this is root, through sudo otherwise; fails with a
# message that names COMMAND, and status 126 (as a command that cannot run), when there is no sudo to ask.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "This needs root: $*" >&2
    echo "Run the script as root, or install sudo first." >&2
    return 126
  fi
}

# build_depends SOURCE_DIR: the packages that debian/control's Build-Depends names, one a line, without their
# versions (debhelper-compat, which only debhelper provides, as debhelper).
build_depends() {
  sed -n '/^Build-Depends:/,/^[A-Z]/p' "$1/debian/control" | sed '1s/^Build-Depends://; /^[A-Z]/d' |
    tr ',' '\n' | sed 's/([^)]*)//g; s/^[[:space:]]*//; s/[[:space:]]*$//; s/^debhelper-compat$/debhelper/' |
    grep -v '^$'
}
