#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine lacks to build, test and show Tremvale.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(g++ cmake make pkg-config qt6-base-dev qt6-base-dev-tools fonts-noto-cjk)
# GMP: the independent reference the tests compare the seconds arithmetic with.
packages+=(libgmp-dev)
# Decoding and resampling for the conversion to a DVD-Video format.
packages+=(libsndfile1-dev libsoxr-dev)
# libFLAC for the disc number in FLAC files' tags (the decoding library reads the other tags).
packages+=(libflac-dev)
# The Debian package (tools/package.sh): CPack finds the programs with file and hands them to
# dpkg-shlibdeps (dpkg-dev) for the library dependencies.
packages+=(dpkg-dev file)
# Making the disc: the still picture's one GOP (ffmpeg), the DVD-Video structure (dvdauthor) and the ISO
# image (genisoimage); lsdvd, mpv and HandBrake's command line read the discs back in the tests. The program
# stream is our own.
packages+=(ffmpeg dvdauthor genisoimage lsdvd mpv handbrake-cli)
# The menu tests' own player reads the discs through libdvdnav, as most software players do.
packages+=(libdvdnav-dev)
# Burning the image to a disc, and its pseudo-drive in the tests.
packages+=(xorriso)
# The toolkit's own Japanese texts: standard dialogs and buttons under a Japanese locale.
packages+=(qt6-translations-l10n)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "Tremvale needs these Debian packages: ${missing[*]}" >&2
    echo "Run this command as root or install sudo, then try again." >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq; then
    echo "apt-get update failed: check the network and the package sources." >&2
    exit 1
fi
if ! "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "Could not install: ${missing[*]}" >&2
    echo "Install them by hand (apt-get install ${missing[*]}) and run this command again." >&2
    exit 1
fi
