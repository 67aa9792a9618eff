#!/usr/bin/python3
"""Checks a built Dravelin.exe without running it: machine type, subsystem,
imported DLLs (system DLLs only) and every resource with its id, language
and content, the two dialog templates control by control.

Usage: check_executable.py PATH/Dravelin.exe x86|amd64
Needs python3-pefile (Debian's, for /usr/bin/python3). Exits 1 with a list
of the differences when the executable does not match.
"""

import struct
import sys

import pefile

MACHINES = {"x86": 0x14C, "amd64": 0x8664}

# DLLs that every Windows system has. Anything else (the compiler's runtime
# DLLs above all) would have to ship with the program.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll",
    "shell32.dll", "ole32.dll", "oleaut32.dll", "comdlg32.dll", "shlwapi.dll", "uxtheme.dll",
    "version.dll", "ntdll.dll",
}

RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 6, 14, 16, 24
EN_US, ZH_CN = 0x0409, 0x0804

WS_POPUP, WS_VISIBLE, WS_CHILD = 0x80000000, 0x10000000, 0x40000000
WS_CAPTION, WS_BORDER, WS_SYSMENU = 0x00C00000, 0x00800000, 0x00080000
WS_GROUP, WS_TABSTOP = 0x00020000, 0x00010000
DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS = 0x80, 0x40, 0x0008
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTORADIOBUTTON, BS_GROUPBOX = 0, 1, 9, 7
SS_LEFT, SS_ICON, SS_NOPREFIX = 0, 3, 0x80
ES_LEFT, ES_AUTOHSCROLL, ES_READONLY = 0, 0x80, 0x800

DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
EDIT = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP
RESULT = EDIT | ES_READONLY
LABEL = SS_LEFT | WS_GROUP

# Template 102: (class, id, text, x, y, cx, cy, style besides WS_CHILD | WS_VISIBLE).
CALCULATOR = [
    ("Button", -1, "calculation", 17, 11, 328, 35, BS_GROUPBOX | WS_GROUP),
    ("Button", 1000, "Calculate Record Size", 37, 26, 89, 10, BS_AUTORADIOBUTTON | WS_GROUP),
    ("Button", 1001, "Calculate Record Time", 141, 26, 90, 10, BS_AUTORADIOBUTTON),
    ("Button", 1002, "Calculate Bitrate", 272, 26, 68, 10, BS_AUTORADIOBUTTON),
    ("Button", -1, "Parameter", 17, 51, 159, 164, BS_GROUPBOX),
    ("Button", 1, "OK", 223, 237, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
    ("Button", 2, "Cancel", 287, 237, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
    ("Static", -1, "Bitrate:", 39, 67, 37, 12, LABEL),
    ("Static", -1, "Record Time:", 19, 87, 48, 12, LABEL),
    ("Static", -1, "Record Size:", 20, 171, 48, 12, LABEL),
    ("Static", -1, "Channel NO.:", 19, 149, 47, 12, LABEL),
    ("Edit", 1003, "", 69, 66, 74, 12, EDIT),
    ("Edit", 1004, "", 69, 84, 74, 12, EDIT),
    ("Edit", 1005, "", 69, 108, 74, 12, EDIT),
    ("Edit", 1006, "", 69, 129, 74, 12, EDIT),
    ("Edit", 1007, "", 69, 170, 74, 12, EDIT),
    ("Edit", 1008, "", 69, 192, 74, 12, EDIT),
    ("Edit", 1009, "", 69, 148, 74, 12, EDIT),
    ("Static", -1, "Kbps", 146, 67, 18, 12, LABEL),
    ("Static", -1, "Day", 146, 87, 22, 12, LABEL),
    ("Static", -1, "Hour", 146, 110, 23, 12, LABEL),
    ("Static", -1, "Minute", 146, 131, 23, 12, LABEL),
    ("Static", -1, "GB", 146, 173, 18, 10, LABEL),
    ("Static", -1, "MB", 146, 193, 18, 12, LABEL),
    ("Static", -1, "Channel", 146, 150, 28, 12, LABEL),
    ("Button", -1, "Number of HDD", 185, 51, 160, 164, BS_GROUPBOX),
]
for row, (label, y) in enumerate(
        [("160G:", 67), ("250G:", 88), ("320G:", 107), ("400G:", 127), ("500G:", 147),
         ("750G:", 168), ("1000G:", 188)]):
    CALCULATOR.append(("Static", -1, label, 199, y, 37, 12, LABEL))
    CALCULATOR.append(("Edit", 1010 + row, "", 228, (65, 85, 105, 125, 145, 165, 185)[row], 74, 12,
                       RESULT))
for y in (67, 87, 107, 128, 148, 187, 168):
    CALCULATOR.append(("Static", -1, "HDD", 307, y, 18, 12, LABEL))

# Template 100; the second line is the program's own (any non-empty text).
ABOUT = [
    ("Static", -1, 128, 14, 14, 21, 20, SS_ICON),
    ("Static", -1, "Yendrim, Version 1.0", 42, 14, 114, 8, SS_LEFT | SS_NOPREFIX | WS_GROUP),
    ("Static", -1, None, 42, 26, 114, 8, SS_LEFT | WS_GROUP),
    ("Button", 1, "OK", 113, 41, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP),
]

CLASS_ATOMS = {0x80: "Button", 0x81: "Edit", 0x82: "Static"}


class Reader:
    """Reads the fields of a dialog template in order."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def align(self):
        self.at = (self.at + 3) & ~3

    def text(self):
        end = self.at
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        value = self.data[self.at:end].decode("utf-16-le")
        self.at = end + 2
        return value

    def name(self):
        """A string, or an ordinal (0xFFFF then a number); "" when empty."""
        if self.take("H") == 0xFFFF:
            return self.take("H")
        self.at -= 2
        return self.text()


def parse_dialog(data):
    r = Reader(data)
    version, signature, help_id, ex_style, style, count, x, y, cx, cy = r.take("HHIIIHhhhh")
    menu, window_class, caption = r.name(), r.name(), r.text()
    points, weight, italic, charset = r.take("HHBB")
    face = r.text()
    dialog = dict(version=version, signature=signature, help_id=help_id, ex_style=ex_style,
                  style=style, rect=(x, y, cx, cy), menu=menu, window_class=window_class,
                  caption=caption, font=(points, weight, italic, charset, face), controls=[])
    for _ in range(count):
        r.align()
        c_help, c_ex, c_style, c_x, c_y, c_cx, c_cy, c_id = r.take("IIIhhhhi")
        c_class = r.name()
        c_text = r.name()
        extra = r.take("H")
        r.at += extra
        dialog["controls"].append(dict(
            help_id=c_help, ex_style=c_ex, style=c_style, rect=(c_x, c_y, c_cx, c_cy), id=c_id,
            cls=CLASS_ATOMS.get(c_class, c_class), text=c_text, extra=extra))
    return dialog


class Checker:
    def __init__(self):
        self.errors = []

    def expect(self, what, actual, expected):
        if actual != expected:
            self.errors.append(f"{what}: {actual!r}, expected {expected!r}")

    def dialog(self, name, data, caption, style, size, controls):
        d = parse_dialog(data)
        self.expect(f"{name} version and signature", (d["version"], d["signature"]), (1, 0xFFFF))
        self.expect(f"{name} help id", d["help_id"], 0)
        self.expect(f"{name} extended style", d["ex_style"], 0)
        self.expect(f"{name} style", hex(d["style"]), hex(style))
        self.expect(f"{name} position and size", d["rect"], (0, 0) + size)
        self.expect(f"{name} menu and class", (d["menu"], d["window_class"]), ("", ""))
        self.expect(f"{name} caption", d["caption"], caption)
        self.expect(f"{name} font", d["font"], (8, 0, 0, 1, "MS Shell Dlg"))
        self.expect(f"{name} number of controls", len(d["controls"]), len(controls))
        for n, (control, row) in enumerate(zip(d["controls"], controls), 1):
            cls, cid, text, x, y, cx, cy, cstyle = row
            where = f"{name} control {n} ({text if text is not None else cid})"
            self.expect(f"{where} class", control["cls"], cls)
            self.expect(f"{where} id", control["id"], cid)
            if text is None:
                if not control["text"]:
                    self.errors.append(f"{where} has no text")
            else:
                self.expect(f"{where} text", control["text"], text)
            self.expect(f"{where} rectangle", control["rect"], (x, y, cx, cy))
            self.expect(f"{where} style", hex(control["style"]), hex(cstyle | WS_CHILD | WS_VISIBLE))
            self.expect(f"{where} extended style, help id, creation data",
                        (control["ex_style"], control["help_id"], control["extra"]), (0, 0, 0))


def resources(pe):
    """{(type, id, language): bytes} of every resource."""
    found = {}
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for rid in rtype.directory.entries:
            for lang in rid.directory.entries:
                entry = lang.data.struct
                data = pe.get_data(entry.OffsetToData, entry.Size)
                key = (rtype.id if rtype.id is not None else str(rtype.name),
                       rid.id if rid.id is not None else str(rid.name), lang.id)
                found[key] = data
    return found


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings[table.LangID.decode()] = {
                    k.decode(): v.decode() for k, v in table.entries.items()}
    return strings


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in MACHINES:
        sys.exit(__doc__)
    path, arch = sys.argv[1], sys.argv[2]
    pe = pefile.PE(path)
    check = Checker()

    check.expect("machine", hex(pe.FILE_HEADER.Machine), hex(MACHINES[arch]))
    check.expect("subsystem (2: GUI)", pe.OPTIONAL_HEADER.Subsystem, 2)
    imports = sorted(entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT)
    for dll in imports:
        if dll not in SYSTEM_DLLS:
            check.errors.append(f"imports {dll}, which is no system DLL")

    found = resources(pe)
    icons = {key: data for key, data in found.items() if key[0] == RT_ICON}
    others = sorted(key for key in found if key[0] != RT_ICON)
    check.expect("resources", others, sorted([
        (RT_DIALOG, 100, EN_US), (RT_DIALOG, 102, ZH_CN), (RT_STRING, 101 // 16 + 1, EN_US),
        (RT_GROUP_ICON, 128, EN_US), (RT_VERSION, 1, EN_US), (RT_MANIFEST, 1, EN_US)]))

    if (RT_DIALOG, 102, ZH_CN) in found:
        check.dialog("dialog 102", found[(RT_DIALOG, 102, ZH_CN)], "Dravelin",
                     DIALOG_STYLE | WS_VISIBLE, (407, 268), CALCULATOR)
    if (RT_DIALOG, 100, EN_US) in found:
        check.dialog("dialog 100", found[(RT_DIALOG, 100, EN_US)], "About Dravelin",
                     DIALOG_STYLE, (170, 62), ABOUT)

    block = found.get((RT_STRING, 101 // 16 + 1, EN_US), b"")
    strings, at = [], 0
    while at + 2 <= len(block) and len(strings) < 16:
        length = struct.unpack_from("<H", block, at)[0]
        strings.append(block[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
        at += 2 + 2 * length
    check.expect("string 101", strings[101 % 16] if len(strings) == 16 else None,
                 "&About Dravelin...")
    check.expect("other strings of the block", [s for i, s in enumerate(strings) if i != 101 % 16],
                 [""] * 15)

    group = found.get((RT_GROUP_ICON, 128, EN_US), b"\0" * 6)
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    check.expect("icon group 128 header", (reserved, kind, count), (0, 1, 9))
    expected_images = [(size, depth) for depth in (4, 8, 24) for size in (48, 32, 16)]
    for n in range(min(count, 9)):
        w, h, colours, _, planes, bits, size, icon_id = struct.unpack_from(
            "<BBBBHHIH", group, 6 + 14 * n)
        want_size, want_bits = expected_images[n]
        where = f"icon image {n + 1}"
        check.expect(f"{where} size and depth", (w, h, bits), (want_size, want_size, want_bits))
        check.expect(f"{where} colour count", colours, 16 if want_bits == 4 else 0)
        image = icons.get((RT_ICON, icon_id, EN_US))
        if image is None:
            check.errors.append(f"{where}: RT_ICON {icon_id} missing")
            continue
        check.expect(f"{where} data size", len(image), size)
        header = struct.unpack_from("<IiiHHI", image, 0)
        stride = lambda bpp: ((want_size * bpp + 31) // 32) * 4  # noqa: E731
        palette = {4: 16, 8: 256, 24: 0}[want_bits] * 4
        check.expect(f"{where} bitmap header (size, width, height, planes, bits, compression)",
                     header, (40, want_size, 2 * want_size, 1, want_bits, 0))
        check.expect(f"{where} colour bitmap and mask",
                     len(image), 40 + palette + want_size * (stride(want_bits) + stride(1)))
    check.expect("number of icon images", len(icons), 9)

    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    if fixed is None:
        check.errors.append("no version block")
    else:
        check.expect("file version", (fixed.FileVersionMS, fixed.FileVersionLS), (0x10000, 1))
        check.expect("product version", (fixed.ProductVersionMS, fixed.ProductVersionLS),
                     (0x10000, 1))
        check.expect("file flags mask, flags", (fixed.FileFlagsMask, fixed.FileFlags), (0x3F, 0))
        check.expect("file OS, type, subtype", (fixed.FileOS, fixed.FileType, fixed.FileSubtype),
                     (4, 1, 0))
        check.expect("file date", (fixed.FileDateMS, fixed.FileDateLS), (0, 0))
    tables = version_strings(pe)
    check.expect("version string tables", sorted(tables), ["040904e4"])
    values = tables.get("040904e4", {})
    for key, value in (("FileVersion", "1.0.0.1"), ("ProductVersion", "1.0.0.1"),
                       ("InternalName", "Dravelin.exe"), ("OriginalFilename", "Dravelin.exe")):
        check.expect(f"version {key}", values.get(key), value)
    translations = [{k: (v.encode() if isinstance(v, str) else v) for k, v in var.entry.items()}
                    for info in getattr(pe, "FileInfo", []) for entry in info
                    for var in getattr(entry, "Var", [])]
    check.expect("version translation", translations, [{b"Translation": b"0x0409 0x04e4"}])

    manifest = found.get((RT_MANIFEST, 1, EN_US), b"").decode("utf-8")
    for needle in ('manifestVersion="1.0"', 'level="asInvoker"', 'uiAccess="false"',
                   'name="Microsoft.Windows.Common-Controls"', 'version="6.0.0.0"',
                   f'processorArchitecture="{arch}"', 'publicKeyToken="6595b64144ccf1df"',
                   'language="*"', 'type="win32"'):
        if needle not in manifest:
            check.errors.append(f"manifest lacks {needle}")
    if manifest.lstrip().startswith("<?xml"):
        check.errors.append("manifest has an XML declaration")

    if check.errors:
        print(f"{path}:", *check.errors, sep="\n  ")
        sys.exit(1)
    print(f"{path}: {arch}, GUI, imports {', '.join(imports)}; "
          f"{len(others) + len(icons)} resources as expected")


if __name__ == "__main__":
    main()
