#!/bin/sh
# Writes the signature variants of one package (see sign_package.cmake):
#   sign-package.sh <osslsigncode> <test PKI folder> <package> <output folder>
# Each variant keeps the package's file name, in a folder of its own:
#   signed/     signed by the test publisher (the trusted test root CA issued it)
#   unsigned/   the package as given
#   tampered/   the signed copy with one byte of its content changed afterwards
#   untrusted/  signed by the untrusted publisher (same subject, a CA nobody trusts)
set -eu

osslsigncode=$1
pki=$2
package=$3
out=$4
name=$(basename "$package")

mkdir -p "$out/signed" "$out/unsigned" "$out/tampered" "$out/untrusted"
work=$(mktemp -d "$out/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

if "$osslsigncode" extract-signature -in "$package" -out "$work/existing.p7" >/dev/null 2>&1; then
  echo "sign-package: $package is already signed" >&2
  exit 1
fi
cp "$package" "$work/unsigned"

sign() {  # sign <publisher> <output>
  "$osslsigncode" sign -certs "$pki/$1.pem" -key "$pki/$1.key" -h sha256 \
    -in "$package" -out "$2" >/dev/null
}
sign test-publisher "$work/signed"
sign untrusted-publisher "$work/untrusted"

# The tampered copy: the class id in the header of the summary information stream, which
# every package has and readers ignore, so the copy stays a readable package whose content
# no longer matches its signature. The stream is found by its format id, which follows the
# 28-byte header (byte order mark FE FF first, the class id at offset 8).
fmtid='\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9'
at=$(LC_ALL=C grep -obUaP "$fmtid" "$work/signed" | head -n 1 | cut -d: -f1)
if [ -z "$at" ] || [ "$at" -lt 28 ] ||
   [ "$(od -An -tx1 -j $((at - 28)) -N 2 "$work/signed" | tr -d ' \n')" != "feff" ]; then
  echo "sign-package: no summary information found in $package" >&2
  exit 1
fi
byte=$(od -An -tu1 -j $((at - 20)) -N 1 "$work/signed" | tr -d ' \n')
cp "$work/signed" "$work/tampered"
printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$work/tampered" bs=1 seek=$((at - 20)) conv=notrunc 2>/dev/null

# The variants must be what their names say.
verify() {
  "$osslsigncode" verify -CAfile "$pki/test-root-ca.pem" -TSA-CAfile "$pki/test-root-ca.pem" \
    -in "$work/$1" >/dev/null 2>&1
}
verify signed || { echo "sign-package: the signed copy of $package does not verify" >&2; exit 1; }
if verify tampered || verify untrusted; then
  echo "sign-package: a refused copy of $package verifies" >&2
  exit 1
fi

for variant in signed unsigned tampered untrusted; do
  mv "$work/$variant" "$out/$variant/$name"
done
