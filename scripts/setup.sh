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
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# VulkanMemoryAllocator is a single header that only the next Debian release packages. Unless the
# system has it, that one package is taken from the next release of the machine's own archive and
# unpacked into build/deps, which CMake looks in; the system's apt state is left alone.
next_release=trixie
vma_package=libvulkan-memory-allocator-dev
vma_root="$(cd "$(dirname "$0")/.." && pwd)/build/deps/vma"
if ! is_installed "$vma_package" && [ ! -f "$vma_root/usr/include/vk_mem_alloc.h" ]; then
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    private=$(mktemp -d)
    trap 'rm -rf "$private"' EXIT
    chmod 755 "$private"
    mkdir -p "$private/sources.list.d" "$private/state/lists/partial" "$private/cache/archives/partial"
    # Only the entries of the release itself, in either format of sources, with its name replaced.
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        awk -v old="$release" -v new="$next_release" \
            '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i == old) { $i = new; print; break } }' \
            "$list" >>"$private/sources.list.d/next.list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        awk -v old="$release" -v new="$next_release" -v RS= -v ORS='\n\n' '
            { keep = 0; out = "" ; n = split($0, lines, "\n")
              for (i = 1; i <= n; i++) {
                  line = lines[i]
                  if (line ~ /^Suites:/) {
                      m = split(substr(line, 8), suites, " "); line = "Suites:"
                      for (j = 1; j <= m; j++) if (suites[j] == old) { line = line " " new; keep = 1 }
                  }
                  out = out line "\n"
              }
              if (keep) printf "%s\n", out }' "$list" >>"$private/sources.list.d/next.sources"
    done
    apt_private=(-o "Dir::Etc::sourcelist=/dev/null" -o "Dir::Etc::sourceparts=$private/sources.list.d"
                 -o "Dir::State=$private/state" -o "Dir::State::status=/var/lib/dpkg/status"
                 -o "Dir::Cache=$private/cache" -o "Debug::NoLocking=1")
    [ "$(id -u)" -ne 0 ] || apt_private+=(-o "APT::Sandbox::User=root")
    echo "Fetching $vma_package from Debian $next_release"
    apt-get "${apt_private[@]}" update -qq
    (cd "$private" && apt-get "${apt_private[@]}" download -qq "$vma_package")
    mkdir -p "$vma_root"
    dpkg-deb -x "$private"/"$vma_package"_*.deb "$vma_root"
fi
