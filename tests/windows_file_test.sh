#!/usr/bin/env bash
# What an administrator sees of module-installer.exe before running it: an icon and a version
# resource with its copyright (as Explorer reads them, under Wine), a manifest that names the
# versions of Windows, long paths, Common Controls 6, DPI awareness and asInvoker; no debug
# sections; TERMINAL_SERVICE_AWARE; and scripts/sign signing a copy with a certificate made here.
#
#   windows_file_test.sh INSTALLER_EXE SIGN_SCRIPT BOX_PROBE_EXE MANIFEST
set -euo pipefail
exe=$(readlink -f "$1") sign=$(readlink -f "$2") probe=$(readlink -f "$3") manifest=$(readlink -f "$4")
wine=/usr/lib/wine/wine64
objdump=x86_64-w64-mingw32-objdump
for tool in "$objdump" openssl osslsigncode; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The headers and sections, as the loader reads them.
headers=$("$objdump" -p "$exe")
grep -q 'TERMINAL_SERVICE_AWARE' <<<"$headers" || fail "not marked TERMINAL_SERVICE_AWARE"
for flag in DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA; do grep -q "$flag" <<<"$headers" || fail "not marked $flag"; done
sections=$("$objdump" -h "$exe" | awk '$2 ~ /^\./ {print $2}')
[ -z "$(grep '^\.debug' <<<"$sections")" ] || fail "debug sections left in: $(grep '^\.debug' <<<"$sections" | tr '\n' ' ')"
grep -qx '.rsrc' <<<"$sections" || fail "no resource section"
# Resource types 3 (icon), 14 (icon group), 16 (version) and 24 (manifest) at the top level.
for type in 000003 00000e 000010 000018; do
  sed -n '/Resource Directory section/,$p' <<<"$headers" | grep -q "^0[0-9a-f]*   Entry: ID: 0x$type," ||
    fail "no resource of type 0x$type"
done
# The manifest in the program is the one written for it, whole.
tr -d '\r' <"$manifest" >"$work/manifest.expected"
grep -aq 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' "$exe" || fail "the manifest in the program is not the source's"
for part in '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
  '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
  '>PerMonitorV2, PerMonitor</dpiAwareness>' '>true/pm</dpiAware>' \
  '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'; do
  grep -qF -- "$part" "$work/manifest.expected" || fail "the manifest lacks $part"
done
if command -v xmllint >/dev/null; then xmllint --noout "$work/manifest.expected" || fail "the manifest is not well-formed XML"; fi

# The icon and the copyright, as the system reads them from the file.
if [ -x "$wine" ]; then
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  "$wine" wineboot -i >/dev/null 2>&1 || true
  cp "$exe" "$WINEPREFIX/drive_c/module-installer.exe"
  info=$("$wine" "$probe" fileinfo 'C:\module-installer.exe' 2>/dev/null | tr -d '\r')
  grep -qx 'icons=1' <<<"$info" || fail "the system finds no icon in the program: $info"
  grep -qx 'copyright=Copyright (C) Velquin. All rights reserved.' <<<"$info" || fail "no copyright: $info"
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
else
  echo "(Wine is not installed: the icon and the copyright are not read as the system reads them)"
fi

# Signed with a certificate the author gives: on the command line, and in the environment.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=Module Test Author/O=Velquin Test" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1
openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" -out "$work/author.pfx" -passout pass:secret
echo secret >"$work/password"
cp "$exe" "$work/unsigned.exe"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/unsigned.exe" >/dev/null 2>&1 && fail "the program is signed before signing"
verify() {  # a signed file, and what it was signed as
  local out
  out=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$1" 2>&1) || { fail "$2: the signature does not verify: $out"; return; }
  grep -q 'Subject: /CN=Module Test Author/O=Velquin Test' <<<"$out" || fail "$2: not signed by the test's author"
  grep -q 'Number of verified signatures: 1' <<<"$out" || fail "$2: not one signature"
  grep -qi 'sha256' <<<"$out" || fail "$2: not a SHA-256 signature"
}
cp "$exe" "$work/in-place.exe"
"$sign" --cert "$work/cert.pem" --key "$work/key.pem" "$work/in-place.exe" >/dev/null
verify "$work/in-place.exe" "--cert and --key, in place"
MI_SIGN_PKCS12="$work/author.pfx" MI_SIGN_PASSWORD_FILE="$work/password" "$sign" --out "$work/from-env.exe" "$work/unsigned.exe" >/dev/null
verify "$work/from-env.exe" "a PKCS#12 file from the environment"
cmp -s "$work/unsigned.exe" "$exe" || fail "--out changed the program it signed"
# Signed again: one signature, the new one.
"$sign" --cert "$work/cert.pem" --key "$work/key.pem" "$work/in-place.exe" >/dev/null
verify "$work/in-place.exe" "signed twice"
# Without a certificate: refused, nothing written.
if "$sign" "$work/unsigned.exe" >/dev/null 2>&1; then fail "signed without a certificate"; fi
cmp -s "$work/unsigned.exe" "$exe" || fail "a refused signing changed the program"
# A program changed after it was signed no longer verifies.
cp "$work/in-place.exe" "$work/changed.exe"
printf 'X' | dd of="$work/changed.exe" bs=1 seek=1024 conv=notrunc 2>/dev/null
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/changed.exe" >/dev/null 2>&1 && fail "a changed program still verifies"

[ "$failures" -eq 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
