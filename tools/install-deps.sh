#!/usr/bin/env bash
# Installs the Debian packages of the given lists (names in tools/ or paths; one package a line) that
# are missing. Each comment line there says what the packages below it are for; that is
# printed first. As an ordinary user it asks for root through sudo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
reasons=()
reason=""
while read -r line; do
  case "$line" in
    "") continue ;;
    "#"*) reason=${line#\# }; continue ;;
  esac
  status=$(dpkg-query -W -f='${Status}' "$line" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then
    missing+=("$line")
    reasons+=("$reason")
  fi
done < <(for list in "$@"; do case "$list" in /*) cat "$list" ;; *) cat "$here/$list" ;; esac; done)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ${#missing[@]} missing Debian package(s) that Zelkrin needs ($*):"
for i in "${!missing[@]}"; do
  printf '  %-22s %s\n' "${missing[$i]}" "${reasons[$i]}"
done
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Not root and no sudo: install them as root." >&2; exit 1; }
  echo "(through sudo: installing packages needs root)"
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
