#!/usr/bin/env python3
"""Checks a built Uninst.exe without running it: the kind of program it is
(PE32 for the 32-bit build, PE32+ for the 64-bit one, a Windows GUI program
aware of a terminal server),
that it needs no DLL but Windows' own (the MinGW runtime is linked in) and no
function Windows forwards from one of those to another DLL, that it carries its
manifest (administrator rights) and a version resource of the project's
version, and that it was built hardened: the stack protector's guard and
failure end, and a checked (fortified) copy, among its symbols. With --release,
instead of the last, that it carries no debugging data: no .debug_* section and
no COFF symbol table (a released program's symbols are in a file beside it; it
is built as the unstripped program this checks).
Usage: pe_check.py [--release] PROGRAM.exe win32|win64 VERSION"""
import re
import struct
import sys

RT_VERSION, RT_MANIFEST = 16, 24
TERMINAL_SERVER_AWARE = 0x8000  # IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE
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
# Functions Windows forwards from one of those DLLs to one it does not always
# load from its system folder. A static import's forward is resolved when the
# program is loaded, before its first act restricts the DLL search, so a DLL of
# that name planted beside the program would run with its rights (the planted
# cryptbase.dll of download-folder installers). Such a function is looked up at
# run time once the search is restricted (platform/app.h: SystemRandomBytes).
# advapi32's RtlGenRandom and memory encryption go to cryptbase.dll, its
# CryptoAPI to cryptsp.dll (also what libssp's own stack guard imports).
FORWARDED_OUTSIDE = dict(
    [(("advapi32.dll", name), "cryptbase.dll") for name in (
        "SystemFunction036",  # RtlGenRandom
        "SystemFunction040",  # RtlEncryptMemory
        "SystemFunction041")] +  # RtlDecryptMemory
    [(("advapi32.dll", "Crypt" + name), "cryptsp.dll") for name in (
        "AcquireContextA", "AcquireContextW", "ContextAddRef", "CreateHash", "Decrypt", "DeriveKey",
        "DestroyHash", "DestroyKey", "DuplicateHash", "DuplicateKey", "Encrypt", "EnumProviderTypesA",
        "EnumProviderTypesW", "EnumProvidersA", "EnumProvidersW", "ExportKey", "GenKey", "GenRandom",
        "GetDefaultProviderA", "GetDefaultProviderW", "GetHashParam", "GetKeyParam", "GetProvParam",
        "GetUserKey", "HashData", "HashSessionKey", "ImportKey", "ReleaseContext", "SetHashParam",
        "SetKeyParam", "SetProvParam", "SetProviderA", "SetProviderExA", "SetProviderExW", "SetProviderW",
        "SignHashA", "SignHashW", "VerifySignatureA", "VerifySignatureW")])
# The stack protector's guard and failure end (GCC's -fstack-protector-strong:
# the program's own runtime defines them, each protected function calls the
# end), and the checked copies of _FORTIFY_SOURCE (__memcpy_chk, ...), linked
# only where fortified code calls them.
STACK_PROTECTOR = ("__stack_chk_guard", "__stack_chk_fail")
FORTIFIED = re.compile(r"^__(?!stack_chk_)\w+_chk$")


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, self.symbol_table, self.symbol_count, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]
        self.characteristics = [struct.unpack_from("<I", data, table + 40 * i + 36)[0] for i in range(sections)]
        self.raw_names = [data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0") for i in range(sections)]

    def string_table(self):
        """The COFF string table (after the symbols): b"" when there is none."""
        if not self.symbol_table:
            return b""
        start = self.symbol_table + 18 * self.symbol_count
        if start + 4 > len(self.data):
            return b""
        size = struct.unpack_from("<I", self.data, start)[0]
        return self.data[start:start + size] if size >= 4 else b""

    def section_names(self):
        """Section names, a long one ("/N") read from the string table."""
        strings = self.string_table()
        names = []
        for raw in self.raw_names:
            name = raw.decode("ascii", "replace")
            if name.startswith("/") and name[1:].isdigit() and int(name[1:]) < len(strings):
                at = int(name[1:])
                name = strings[at:strings.index(b"\0", at)].decode("ascii", "replace")
            names.append(name)
        return names

    def offset(self, rva):
        for size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("address %#x is in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """[(DLL name, [names of the functions imported from it; "#N" by ordinal])]"""
        rva, size = self.directories[1]
        dlls = []
        at = self.offset(rva) if size else None
        wide = self.magic == 0x20B
        entry_size, by_ordinal = (8, 1 << 63) if wide else (4, 1 << 31)
        while at is not None:
            lookup, _, _, name_rva, bound = struct.unpack_from("<IIIII", self.data, at)
            if name_rva == 0:
                break
            functions = []
            entry = self.offset(lookup or bound)
            while True:
                value = struct.unpack_from("<Q" if wide else "<I", self.data, entry)[0]
                if value == 0:
                    break
                functions.append("#%d" % (value & 0xFFFF) if value & by_ordinal else
                                 self.text((value & 0x7FFFFFFF) + 2))
                entry += entry_size
            dlls.append((self.text(name_rva), functions))
            at += 20
        return dlls

    def symbols(self):
        """{name: its address (RVA), None for one in no section} of the COFF
        symbol table (a 32-bit program's names without the leading underscore
        of its C names); empty when it has none."""
        strings = self.string_table()
        names = {}
        index = 0
        while index < self.symbol_count:
            at = self.symbol_table + 18 * index
            raw = self.data[at:at + 8]
            if raw[:4] == b"\0\0\0\0":
                offset = struct.unpack_from("<I", raw, 4)[0]
                end = strings.find(b"\0", offset)
                name = strings[offset:end if end >= 0 else len(strings)]
            else:
                name = raw.rstrip(b"\0")
            name = name.decode("ascii", "replace")
            if self.machine == 0x014C and name.startswith("_"):
                name = name[1:]
            value, section = struct.unpack_from("<Ih", self.data, at + 8)
            if 0 < section <= len(self.sections):
                names[name] = self.sections[section - 1][1] + value
            else:
                names.setdefault(name, None)
            index += 1 + self.data[at + 17]  # and its auxiliary records
        return names

    def calls_to(self, rva):
        """How many calls and jumps (E8/E9 with a 32-bit displacement) of the
        program's code lead to rva."""
        count = 0
        for (size, address, raw_size, raw), flags in zip(self.sections, self.characteristics):
            if not flags & 0x20000000:  # IMAGE_SCN_MEM_EXECUTE
                continue
            code = self.data[raw:raw + min(size, raw_size)]
            at = code.find(b"\xe8")
            while 0 <= at < len(code) - 4:
                if struct.unpack_from("<i", code, at + 1)[0] == rva - (address + at + 5):
                    count += 1
                at = code.find(b"\xe8", at + 1)
            at = code.find(b"\xe9")
            while 0 <= at < len(code) - 4:
                if struct.unpack_from("<i", code, at + 1)[0] == rva - (address + at + 5):
                    count += 1
                at = code.find(b"\xe9", at + 1)
        return count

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


def debugging_data(pe):
    """What a released program must not carry: debugging sections and symbols."""
    names = pe.section_names()
    debug = [n for n in names if n.startswith(".debug")]
    if debug:
        yield "has debugging sections (%s)" % ", ".join(debug)
    if pe.symbol_count:
        yield "has a COFF symbol table (%d symbols at offset %#x)" % (pe.symbol_count, pe.symbol_table)
    # With no symbols, a string table may stay for the long section names
    # (.gnu_debuglink), and for nothing else.
    long_names = {n for raw, n in zip(pe.raw_names, names) if raw.startswith(b"/")}
    extra = [t.decode("ascii", "replace") for t in pe.string_table()[4:].split(b"\0") if t]
    extra = [t for t in extra if t not in long_names]
    if extra:
        yield "its string table holds %d names of no section (symbol names: %s)" % (
            len(extra), ", ".join(extra[:5]))


def forwarded_imports(pe):
    """Functions imported from a DLL Windows always loads that Windows forwards elsewhere."""
    for dll, functions in pe.imports():
        for function in functions:
            target = FORWARDED_OUTSIDE.get((dll.lower(), function))
            if target:
                yield ("imports %s from %s, which Windows forwards to %s, a DLL it does not always load "
                       "from its system folder: the forward is resolved when the program is loaded, "
                       "before it restricts the DLL search, so a %s planted beside it would run with its "
                       "rights (look it up at run time once the search is restricted)" %
                       (function, dll, target, target))


def unhardened(pe):
    """What an unstripped program built without the stack protector or fortification lacks."""
    symbols = pe.symbols()
    if not symbols:
        yield "has no symbol table: its hardening cannot be checked (check the unstripped build)"
        return
    missing = [name for name in STACK_PROTECTOR if symbols.get(name) is None]
    if missing:
        yield "built without the stack protector (-fstack-protector-strong): no %s" % ", ".join(missing)
    elif not pe.calls_to(symbols["__stack_chk_fail"]):
        # The guard's runtime is linked into every program; only protected code calls it.
        yield ("built without the stack protector (-fstack-protector-strong): no function calls "
               "__stack_chk_fail")
    if not any(FORTIFIED.match(name) for name in symbols):
        yield ("built without fortified copies (-D_FORTIFY_SOURCE=2 with optimisation): no checked "
               "function such as __memcpy_chk")


def problems(path, arch, version, release=False):
    with open(path, "rb") as f:
        pe = Pe(f.read())
    if release:
        yield from debugging_data(pe)
    else:
        yield from unhardened(pe)
    machine, magic, kind = MACHINE[arch]
    if (pe.machine, pe.magic) != (machine, magic):
        yield "not a %s program for %s (machine %#x, magic %#x)" % (kind, arch, pe.machine, pe.magic)
    if pe.subsystem != 2:
        yield "not a Windows GUI program (subsystem %d)" % pe.subsystem
    if not pe.dll_characteristics & TERMINAL_SERVER_AWARE:
        yield ("not marked as aware of a terminal server (DllCharacteristics %#x): on a Remote Desktop "
               "host it would get a Windows folder of the user's own" % pe.dll_characteristics)
    for dll, _ in pe.imports():
        if dll.lower() not in SYSTEM_DLLS:
            yield "needs %s, which Windows does not always load from its system folder" % dll
    yield from forwarded_imports(pe)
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
    args = sys.argv[1:]
    release = args[:1] == ["--release"]
    if release:
        args = args[1:]
    if len(args) != 3:
        print(__doc__)
        return 2
    path, arch, version = args
    found = list(problems(path, arch, version, release))
    for problem in found:
        print("FAIL: %s: %s" % (path, problem))
    if found:
        return 1
    print("%s: %s GUI program aware of a terminal server, Windows DLLs only and no function they forward "
          "elsewhere, manifest and version %s, %s" %
          (path, MACHINE[arch][2], version,
           "no debugging sections or symbols" if release else "stack protector and fortified copies"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
