#!/bin/bash
# The release as a user gets it (scripts/release.sh), in two steps:
#   release_test.sh build  BUILD_DIR WORK   makes a throwaway code-signing
#       certificate and time-stamp server, runs the release with them (two builds
#       in two folders that must give the same bytes), and checks the signature,
#       its time stamp, the sums, the version, and that the released program
#       carries no debugging data, its symbols being in the file beside it;
#   release_test.sh run    BUILD_DIR WORK PREFIX   runs the signed Uninst.exe
#       under Wine on a planted installation (demo.exe, "/quiet"): it must remove
#       everything and end with 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mode=$1 build=$(realpath -m "$2") work=$(realpath -m "$3")
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$mode" = build ]; then
  rm -rf "$work"
  mkdir -p "$work/cert"
  cd "$work/cert"
  # A password with blanks and quotes: it goes through a file, never a command line.
  printf '%s\n' "throwaway pass 'word' $RANDOM" >pass.txt
  for who in signer stranger; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tolvane test $who" \
      -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
      -keyout "$who.key" -out "$who.pem" 2>/dev/null
  done
  openssl pkcs12 -export -inkey signer.key -in signer.pem -out signer.pfx -passout file:pass.txt

  # A time-stamp server of our own on the loopback address (tsa_server.py).
  mkdir -p "$work/tsa"
  cd "$work/tsa"
  printf '%s\n' '[tsa]' 'default_tsa = here' '[here]' 'serial = ./serial' 'signer_cert = ./tsa.pem' \
    'signer_key = ./tsa.key' 'signer_digest = sha256' 'default_policy = 1.2.3.4.1' 'digests = sha256' \
    'accuracy = secs:1' 'ess_cert_id_alg = sha256' >tsa.cnf
  echo 01 >serial
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tolvane test time stamps" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,timeStamping" \
    -keyout tsa.key -out tsa.pem 2>/dev/null
  python3 "$here/tsa_server.py" >port &
  tsa=$!
  trap 'kill $tsa 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
  [ -s port ] || fail "the time-stamp server did not start"

  RELEASE_WORK="$work/builds" SIGN_PFX="$work/cert/signer.pfx" SIGN_PASS_FILE="$work/cert/pass.txt" \
    SIGN_TIMESTAMP_URL="http://127.0.0.1:$(cat port)" \
    "$root/scripts/release.sh" "$work/dist" | tee "$work/release.log"
  dist=$work/dist
  [ -f "$dist/Uninst.exe" ] && [ -f "$dist/Uninst.dbg" ] && [ -f "$dist/SHA256SUMS" ] ||
    fail "the release wrote no Uninst.exe, Uninst.dbg or SHA256SUMS"
  (cd "$dist" && sha256sum -c SHA256SUMS) || fail "SHA256SUMS does not match"
  [ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = "Uninst.dbg Uninst.exe " ] ||
    fail "SHA256SUMS does not name Uninst.exe and Uninst.dbg, and them only"

  # No debugging data in the released program: pe_check.py --release passes on
  # it and fails on the build before its symbols moved out.
  version=$(sed -n 's/^release \([^:]*\):.*/\1/p' "$work/release.log")
  [ -n "$version" ] || fail "the release named no version"
  python3 "$root/tests/static/pe_check.py" --release "$dist/Uninst.exe" win32 "$version" ||
    fail "the released Uninst.exe carries debugging data"
  unstripped=$work/builds/a/src/build/Uninst.exe
  status=0
  python3 "$root/tests/static/pe_check.py" --release "$unstripped" win32 "$version" >"$work/unstripped.log" || status=$?
  [ "$status" -eq 1 ] && grep -q "has debugging sections (.debug_" "$work/unstripped.log" &&
    grep -q "has a COFF symbol table" "$work/unstripped.log" ||
    { cat "$work/unstripped.log"; fail "pe_check.py --release did not find the debugging data of the unstripped build"; }
  # The symbols file is the one the program names, by name and CRC, and holds
  # the debugging sections and the symbols; both builds made the same files.
  i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/debuglink" "$dist/Uninst.exe" "$work/discard.exe" ||
    fail "the released Uninst.exe has no .gnu_debuglink section"
  python3 - "$work/debuglink" "$dist/Uninst.dbg" <<'PY' || fail "the .gnu_debuglink of Uninst.exe does not name Uninst.dbg with its CRC"
import struct, sys, zlib
link = open(sys.argv[1], "rb").read()
name, crc = link.split(b"\0")[0], struct.unpack("<I", link[-4:])[0]
actual = zlib.crc32(open(sys.argv[2], "rb").read())
print("debuglink: %s, CRC %#010x; Uninst.dbg's CRC %#010x" % (name.decode(), crc, actual))
sys.exit(0 if name == b"Uninst.dbg" and crc == actual else 1)
PY
  # (read whole, not through a pipe that grep -q may close early)
  sections=$(i686-w64-mingw32-objdump -h "$dist/Uninst.dbg") && grep -q ' \.debug_info ' <<<"$sections" ||
    fail "Uninst.dbg has no .debug_info"
  names=$(i686-w64-mingw32-nm "$dist/Uninst.dbg") && grep -q ' T _WinMain@16$' <<<"$names" ||
    fail "Uninst.dbg has no symbol of WinMain"
  for f in Uninst.exe Uninst.dbg; do
    cmp "$work/builds/a/src/build/stripped/$f" "$work/builds/another-folder/deeper/src/build/stripped/$f" ||
      fail "the two builds' $f differ"
  done
  cmp "$dist/Uninst.dbg" "$work/builds/another-folder/deeper/src/build/stripped/Uninst.dbg" ||
    fail "the released Uninst.dbg is not the other build's"

  osslsigncode verify -in "$dist/Uninst.exe" -CAfile "$work/cert/signer.pem" -TSA-CAfile "$work/tsa/tsa.pem" \
    >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; fail "the signature does not verify against the signing certificate"; }
  grep -q "Message digest algorithm *: SHA256" "$work/verify.log" || { cat "$work/verify.log"; fail "not a SHA-256 signature"; }
  grep -q "Timestamp Server Signature verification: ok" "$work/verify.log" ||
    { cat "$work/verify.log"; fail "no verified RFC 3161 time stamp"; }
  if osslsigncode verify -in "$dist/Uninst.exe" -CAfile "$work/cert/stranger.pem" >/dev/null 2>&1; then
    fail "the signature verifies against a certificate that did not sign it"
  fi

  # The signature is all that the signing adds: put on the build made in the
  # other folder, it gives the released file byte for byte (docs/development.md: checking a release).
  osslsigncode extract-signature -in "$dist/Uninst.exe" -out "$work/signature.der" >/dev/null
  osslsigncode attach-signature -sigin "$work/signature.der" -CAfile "$work/cert/signer.pem" \
    -TSA-CAfile "$work/tsa/tsa.pem" \
    -in "$work/builds/another-folder/deeper/src/build/stripped/Uninst.exe" -out "$work/rebuilt.exe" >/dev/null
  cmp "$work/rebuilt.exe" "$dist/Uninst.exe" ||
    fail "the build of the other folder with the release's signature is not the released file"

  # The version resource says the version of the release and names the released file.
  strings=$(i686-w64-mingw32-strings -el "$dist/Uninst.exe")
  for field in FileVersion ProductVersion; do
    got=$(grep -A1 -x "$field" <<<"$strings" | sed -n 2p)
    [ "$got" = "$version" ] || fail "$field in the version resource is '$got', the release is $version"
  done
  [ "$(grep -A1 -x OriginalFilename <<<"$strings" | sed -n 2p)" = Uninst.exe ] ||
    fail "OriginalFilename in the version resource is not the released file's name"
  echo "release test: reproducible, signed and verified, version $version, no debugging data, symbols in Uninst.dbg"
elif [ "$mode" = run ]; then
  prefix=$4
  [ -f "$work/dist/Uninst.exe" ] || fail "no signed release to run (the build step failed)"
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp "$work/dist/Uninst.exe" "$build/demo.exe" "$build/window_owner.exe" "$work/run/"
  # In a folder of its own in the prefix: the tests' C:\bin keeps the unsigned build.
  status=0
  "$root/scripts/wine-run" --prefix "$prefix" --bin release "$work/run/demo.exe" -- /quiet \
    >"$work/run.out" 2>&1 || status=$?
  tr -d '\r' <"$work/run.out" | tee "$work/run.log"
  [ "$status" -eq 0 ] || fail "the signed Uninst.exe did not remove everything or end with 0 (demo.exe ended $status)"
  grep -q "ended with exit code 0" "$work/run.log" || fail "the signed Uninst.exe did not end with 0"
else
  fail "usage: release_test.sh build|run BUILD_DIR WORK [PREFIX]"
fi
