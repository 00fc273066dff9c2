#!/usr/bin/env python3
"""The build check's own test: pe_check.py run on programs of this build made
with and without what it refuses (tests/static/probe.cpp in several forms, and
Uninst.exe), each row saying which forwarded imports it must name and what it
must find lacking in the program's hardening.
Usage: pe_check_test.py BUILD_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_check  # noqa: E402

CRYPTOAPI = {"CryptAcquireContextA", "CryptGenRandom", "CryptReleaseContext"}
UNFORTIFIED = "no checked function such as __memcpy_chk"
# program: (the forwarded functions it imports, the DLL they are forwarded to,
#           what the check must find lacking in its hardening, one part of each line)
CASES = {
    "Uninst.exe": (set(), None, []),
    "probe_imports_rtlgenrandom.exe": ({"SystemFunction036"}, "cryptbase.dll", []),
    "probe_imports_cryptoapi.exe": (CRYPTOAPI, "cryptsp.dll", []),
    "probe_looks_up.exe": (set(), None, []),
    # Unprotected, with the stack guard's runtime linked in as into every program.
    "probe_unprotected.exe": (set(), None, ["no function calls __stack_chk_fail", UNFORTIFIED]),
    # Unprotected, and without that runtime.
    "probe_unhardened.exe": (set(), None, ["no __stack_chk_guard, __stack_chk_fail", UNFORTIFIED]),
}


def check(build, program, forwarded, target, lacking):
    try:
        with open(os.path.join(build, program), "rb") as f:
            pe = pe_check.Pe(f.read())
    except OSError as error:
        yield "cannot be read: %s" % error
        return
    found = list(pe_check.forwarded_imports(pe))
    named = {word for problem in found for word in problem.split()[1:2]}
    if named != forwarded:
        yield "names %s as forwarded, not %s" % (sorted(named) or "nothing", sorted(forwarded) or "nothing")
    for problem in found if target else ():
        if target not in problem or "before it restricts the DLL search" not in problem:
            yield "does not say where %s goes and why that matters: %s" % (problem.split()[1], problem)
    lacks = list(pe_check.unhardened(pe))
    if len(lacks) != len(lacking) or not all(part in line for part, line in zip(lacking, lacks)):
        yield "found lacking %s, not %s" % (lacks or "nothing", lacking or "nothing")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    failed = 0
    for program, case in CASES.items():
        problems = list(check(sys.argv[1], program, *case))
        for problem in problems:
            print("FAIL: %s: %s" % (program, problem))
        failed += bool(problems)
        if not problems:
            print("ok: %s" % program)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
