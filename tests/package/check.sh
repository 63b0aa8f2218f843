#!/usr/bin/env bash
# Checks the Debian package: what it holds, its desktop entry and metainfo, lintian, and the packaged
# program itself, unpacked into a temporary root and started offscreen with files on its command line.
# Usage: tests/package/check.sh <package.deb> <probe library (tremvale_probe.so)>
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
deb=$(realpath "$1")
# A copy the other user below can read wherever the build folder is.
probe="$work/probe.so"
install -m 644 "$2" "$probe"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

echo "-- contents"
dpkg-deb --contents "$deb" | awk '{print $NF}' >"$work/contents"
id=$(sed -n 's|^\./usr/share/metainfo/\(.*\)\.metainfo\.xml$|\1|p' "$work/contents")
[ -n "$id" ] || fail "no metainfo in the package"
for path in ./usr/bin/tremvale "./usr/share/applications/$id.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/$id.svg" "./usr/share/metainfo/$id.metainfo.xml" \
    ./usr/share/doc/tremvale/copyright ./usr/share/man/man1/tremvale.1.gz; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
[[ "$depends" == *libqt6widgets6* && "$depends" == *libc6* ]] || fail "Depends lacks the libraries: $depends"
[ "$recommends" = "ffmpeg, dvdauthor, genisoimage, xorriso, qt6-translations-l10n" ] || fail "Recommends: $recommends"

root="$work/root"
dpkg -x "$deb" "$root"

echo "-- desktop entry, metainfo, lintian"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# Lintian's warnings are advice; an error would keep the package out of Debian.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

echo "-- the packaged program"
program="$root/usr/bin/tremvale"
# Help and version need no display at all.
version=$(env -i PATH=/usr/bin:/bin "$program" --version) || fail "--version failed"
[ "$version" = "tremvale $(dpkg-deb --field "$deb" Version)" ] || fail "--version printed: $version"
env -i PATH=/usr/bin:/bin "$program" --help | grep -qF '[WAVファイル...]' || fail "--help"

# Two 16-bit 48 kHz stereo WAV files of 1 s and 2.5 s; the upper-case name is listed in lower case.
le() { # value, bytes: the value little-endian, as printf escapes
    local k
    for ((k = 0; k < $2; k++)); do printf '\\x%02x' $((($1 >> (8 * k)) & 255)); done
}
wav() { # path, data bytes
    {
        printf 'RIFF%bWAVEfmt %b' "$(le $((36 + $2)) 4)" "$(le 16 4)"
        printf '%b' "$(le 1 2)$(le 2 2)$(le 48000 4)$(le 192000 4)$(le 4 2)$(le 16 2)"
        printf 'data%b' "$(le "$2" 4)"
        head -c "$2" /dev/zero
    } >"$1"
}
mkdir -m 755 "$work/music"
wav "$work/music/Second.WAV" 480000
wav "$work/music/first.wav" 192000
chmod 644 "$work/music/"*

# run <report> <program> <home> <runtime folder> [as another user]: starts the program offscreen with
# the two files (second first) and presses Create once they are listed.
run() {
    local out=$1 prog=$2 home=$3 runtime=$4
    shift 4
    local -a env_=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LC_ALL=C.UTF-8
        QT_QPA_PLATFORM=offscreen LD_PRELOAD="$probe" TREMVALE_PROBE_OUT="$out" TREMVALE_PROBE_ROWS=2
        TREMVALE_PROBE_CREATE=1)
    (cd "$work/music" && "$@" "${env_[@]}" "$prog" Second.WAV "$work/music/first.wav") ||
        fail "the program ($prog) exited with $?"
}
expect_report() { # report, folder written
    local expected
    expected=$(printf 'row\tsecond.wav\nrow\tfirst.wav\nstatus\t%s\ncreated\t%s\ntooltip\t%s\n%s' \
        'DVD_VideoのWavデータです。プロジェクトファイルが作成できます! ' \
        "処理終了： $2にMyProject.qvpを作成しました" "処理終了： $2にMyProject.qvpを作成しました" "出力先フォルダ：$2")
    [ "$(cat "$1")" = "$expected" ] || {
        fail "the window showed:"
        cat "$1" >&2
    }
}

# The program's folder writable (root writes into any folder): the project goes beside the program.
home="$work/home"
mkdir -m 700 "$home" "$home/.run" "$work/run-root"
run "$home/writable.txt" "$program" "$home" "$work/run-root"
expect_report "$home/writable.txt" "$root/usr/bin"
[ -f "$root/usr/bin/MyProject.qvp" ] || fail "no project beside the program"
[ ! -e "$home/Documents" ] || fail "the documents folder was made although the program's folder was writable"

# The program's folder read-only for the user running it, as an installed copy is: the project goes
# into Documents/Tremvale, made when missing. Root would write anyway, so it runs as "nobody".
mv "$root/usr/bin/MyProject.qvp" "$work/beside-program.qvp"
chmod 555 "$root/usr/bin"
chown -R nobody:nogroup "$home"
run "$home/readonly.txt" "$program" "$home" "$home/.run" setpriv --reuid=nobody --regid=nogroup --clear-groups
folder="$home/Documents/Tremvale"
expect_report "$home/readonly.txt" "$folder"
[ -f "$folder/MyProject.qvp" ] || fail "no project in $folder"
[ ! -e "$root/usr/bin/MyProject.qvp" ] || fail "a project was written into the read-only folder"
chmod 755 "$root/usr/bin"

# The same project as a copy of the program run from that folder, writable, writes beside itself.
mv "$folder/MyProject.qvp" "$work/documents.qvp"
cp "$program" "$folder/tremvale"
run "$home/copy.txt" "$folder/tremvale" "$home" "$work/run-root"
expect_report "$home/copy.txt" "$folder"
cmp "$work/documents.qvp" "$folder/MyProject.qvp" || fail "the documents folder's project differs from a writable folder's"
# And the project beside the installed program differs only in the folder it names.
sed "s|$root/usr/bin|$folder|g" "$work/beside-program.qvp" | cmp - "$work/documents.qvp" ||
    fail "the project beside the program differs in more than its folder"
grep -q "^File=$folder/MyVScene.BMP" "$work/documents.qvp" || fail "the project does not name $folder/MyVScene.BMP"

if [ "$failures" -ne 0 ]; then
    echo "package check: $failures failed" >&2
    exit 1
fi
echo "package check: passed"
