#!/usr/bin/env python3
"""Checks a built Uninst.exe without running it: the kind of program it is
(PE32 for the 32-bit build, PE32+ for the 64-bit one, a Windows GUI program),
that it needs no DLL but Windows' own (the MinGW runtime is linked in), and
that it carries its manifest (administrator rights) and a version resource of
the project's version. Usage: pe_check.py PROGRAM.exe win32|win64 VERSION"""
import struct
import sys

RT_VERSION, RT_MANIFEST = 16, 24
MACHINE = {"win32": (0x014C, 0x10B, "PE32"), "win64": (0x8664, 0x20B, "PE32+")}
# The DLLs Windows always loads from its system folder (the KnownDLLs of
# Windows 7 and later, and ntdll): an import of any other (version.dll,
# libgcc_s_*.dll, libstdc++-6.dll, libwinpthread-1.dll) would be looked up
# first in the program's own folder, where a user may have planted one that
# would then run with the elevated program's rights.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll", "ntdll.dll", "gdi32.dll",
               "shell32.dll", "ole32.dll", "oleaut32.dll", "comdlg32.dll", "imm32.dll", "rpcrt4.dll",
               "sechost.dll", "shlwapi.dll", "psapi.dll", "setupapi.dll", "ws2_32.dll", "normaliz.dll",
               "nsi.dll", "wldap32.dll", "imagehlp.dll", "msctf.dll"}


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(self, rva):
        for size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("address %#x is in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        rva, size = self.directories[1]
        names = []
        at = self.offset(rva) if size else None
        while at is not None:
            name_rva = struct.unpack_from("<I", self.data, at + 12)[0]
            if name_rva == 0:
                break
            names.append(self.text(name_rva))
            at += 20
        return names

    def resources(self):
        """{type id: [data of each resource of that type]}"""
        rva, size = self.directories[2]
        if not size:
            return {}
        base = self.offset(rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                key, value = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield key, value

        def leaves(value):
            if value & 0x80000000:
                for _, sub in entries(value & 0x7FFFFFFF):
                    yield from leaves(sub)
            else:
                data_rva, data_size = struct.unpack_from("<II", self.data, base + value)
                start = self.offset(data_rva)
                yield self.data[start:start + data_size]

        return {key: list(leaves(value)) for key, value in entries(0) if not key & 0x80000000}


def problems(path, arch, version):
    with open(path, "rb") as f:
        pe = Pe(f.read())
    machine, magic, kind = MACHINE[arch]
    if (pe.machine, pe.magic) != (machine, magic):
        yield "not a %s program for %s (machine %#x, magic %#x)" % (kind, arch, pe.machine, pe.magic)
    if pe.subsystem != 2:
        yield "not a Windows GUI program (subsystem %d)" % pe.subsystem
    for dll in pe.imports():
        if dll.lower() not in SYSTEM_DLLS:
            yield "needs %s, which Windows does not always load from its system folder" % dll
    resources = pe.resources()
    manifests = resources.get(RT_MANIFEST, [])
    if len(manifests) != 1:
        yield "has %d manifests, not one" % len(manifests)
    elif b'requestedExecutionLevel level="requireAdministrator"' not in manifests[0]:
        yield "its manifest does not ask for administrator rights"
    versions = resources.get(RT_VERSION, [])
    fixed = versions[0].find(struct.pack("<I", 0xFEEF04BD)) if versions else -1
    if fixed < 0:
        yield "has no version resource"
    else:
        ms, ls = struct.unpack_from("<II", versions[0], fixed + 8)
        found = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        if found != version:
            yield "its version resource says %s, the project is %s" % (found, version)
        if "Uninst.exe".encode("utf-16-le") not in versions[0]:
            yield "its version resource does not name Uninst.exe"


def main():
    path, arch, version = sys.argv[1:4]
    found = list(problems(path, arch, version))
    for problem in found:
        print("FAIL: %s: %s" % (path, problem))
    if found:
        return 1
    print("%s: %s GUI program, Windows DLLs only, manifest and version %s" % (path, MACHINE[arch][2], version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
