#!/usr/bin/env bash
# Installs whatever is missing from packages.txt. Where it can't, it says what is needed.
set -euo pipefail

mapfile -t packages < <(grep -Ev '^(#|$)' "$(dirname "$0")/packages.txt")

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "This is not a Debian system. Building needs the equivalents of: ${packages[*]}" >&2
    exit 0
fi

is_installed() {
    # Node.js often comes from elsewhere, and Debian's npm would displace it.
    [ "$1" = npm ] && command -v npm >/dev/null && return
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed* ]]
}

missing=()
for package in "${packages[@]}"; do
    is_installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

echo "Installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
