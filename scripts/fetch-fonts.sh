#!/usr/bin/env bash
# Puts the two built-in fonts and their licences into DIR (the bundle's "svc/fonts").
#
# The packages are downloaded once into the user's cache folder and checked against their
# checksums on every run, so only the first build on a machine needs the network.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi

readonly destination=$1
readonly cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvex-maps/fonts

readonly text_package=@expo-google-fonts/noto-sans-kr@0.4.3
readonly text_sha256=7614af529705ea48e8b76cb3b056b92db66b7625ef3fc97ce76366063df94d3f
readonly emoji_package=twemoji-colr-font@15.0.3
readonly emoji_sha256=10cb935907d7dc3d46e254d6ff54b3e042652eb08f6973c81cd2c4225e6ebac5

mkdir -p "$cache" "$destination"
# On the cache's file system, so that a download enters the cache by an atomic rename.
scratch=$(mktemp -d "$cache/scratch.XXXXXX")
readonly scratch
trap 'rm -rf "$scratch"' EXIT

# has_checksum FILE SHA256
has_checksum() {
    [[ -f $1 && $(sha256sum <"$1") == "$2  -" ]]
}

# unpack PACKAGE SHA256 FOLDER: leaves the package's files in FOLDER.
unpack() {
    local package=$1 sha256=$2 folder=$3
    local archive=$cache/$sha256.tgz
    if ! has_checksum "$archive" "$sha256"; then
        echo "Fetching $package"
        local download
        download=$scratch/$(cd "$scratch" && npm pack --loglevel=error "$package")
        if ! has_checksum "$download" "$sha256"; then
            echo "$package does not have the expected checksum" >&2
            exit 1
        fi
        mv "$download" "$archive"
    fi
    mkdir "$folder"
    tar -xzf "$archive" -C "$folder" --strip-components=1
}

unpack "$text_package" "$text_sha256" "$scratch/text"
unpack "$emoji_package" "$emoji_sha256" "$scratch/emoji"
woff2_decompress "$scratch/emoji/twemoji.woff2"

install -m 644 "$scratch/text/LICENSE_FONT" "$destination/Noto Sans KR Medium.license.txt"
install -m 644 "$scratch/emoji/LICENSE" "$destination/TwemojiMozilla.license.txt"
install -m 644 "$scratch/text/500Medium/NotoSansKR_500Medium.ttf" \
    "$destination/Noto Sans KR Medium.otf"
install -m 644 "$scratch/emoji/twemoji.ttf" "$destination/TwemojiMozilla.ttf"
