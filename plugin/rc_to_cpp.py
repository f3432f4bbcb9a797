#!/usr/bin/env python3
"""Turns a Win32 resource script (.rc) into C++ data for the POSIX build of a module.

Reads DIALOG/DIALOGEX templates (STYLE, CAPTION, FONT and the control statements PUSHBUTTON,
DEFPUSHBUTTON, GROUPBOX, LTEXT, RTEXT, CTEXT, EDITTEXT, COMBOBOX, CHECKBOX, AUTOCHECKBOX,
RADIOBUTTON, AUTORADIOBUTTON, CONTROL) and STRINGTABLE blocks, and writes one source that
defines the module's win32::ModuleResources. Identifiers and style names are written as they
stand, so the C++ compiler resolves them from the included headers; a "NOT X" in a style
removes X. A control statement's style is its class defaults with the given bits added; given
type bits (the low bits that choose a button, combo-box or text kind) replace the defaults'.

Usage: rc_to_cpp.py INPUT.rc OUTPUT.cpp
Errors name the file and line and exit with status 1.
"""

import os
import re
import sys

# statement: (class, type mask, default style, has text)
CONTROLS = {
    "PUSHBUTTON": ("Button", 0xF, "BS_PUSHBUTTON | WS_TABSTOP", True),
    "DEFPUSHBUTTON": ("Button", 0xF, "BS_DEFPUSHBUTTON | WS_TABSTOP", True),
    "GROUPBOX": ("Button", 0xF, "BS_GROUPBOX", True),
    "CHECKBOX": ("Button", 0xF, "BS_CHECKBOX | WS_TABSTOP", True),
    "AUTOCHECKBOX": ("Button", 0xF, "BS_AUTOCHECKBOX | WS_TABSTOP", True),
    "RADIOBUTTON": ("Button", 0xF, "BS_RADIOBUTTON", True),
    "AUTORADIOBUTTON": ("Button", 0xF, "BS_AUTORADIOBUTTON", True),
    "LTEXT": ("Static", 0x1F, "SS_LEFT | WS_GROUP", True),
    "CTEXT": ("Static", 0x1F, "SS_CENTER | WS_GROUP", True),
    "RTEXT": ("Static", 0x1F, "SS_RIGHT | WS_GROUP", True),
    "EDITTEXT": ("Edit", 0x3, "ES_LEFT | WS_BORDER | WS_TABSTOP", False),
    "COMBOBOX": ("ComboBox", 0x3, "CBS_SIMPLE | WS_TABSTOP", False),
}
TYPE_NAMES = ("BS_", "SS_", "CBS_SIMPLE", "CBS_DROPDOWN", "CBS_DROPDOWNLIST", "ES_LEFT", "ES_CENTER", "ES_RIGHT")


class RcError(Exception):
    pass


TOKEN = re.compile(r'\s*(?:(//[^\n]*)|(/\*.*?\*/)|("(?:[^"]|"")*")|([A-Za-z_][A-Za-z0-9_]*)|(0[xX][0-9a-fA-F]+|\d+)|(.))', re.S)


class Lexer:
    def __init__(self, text, path):
        self.path = path
        self.tokens = []  # (kind, value, line)
        line, counted = 1, 0
        for m in TOKEN.finditer(text):
            kind = m.lastindex
            value = m.group(kind)
            line += text.count("\n", counted, m.start(kind))
            counted = m.start(kind)
            if kind == 3:
                self.tokens.append(("str", unquote(value, path, line), line))
            elif kind == 4:
                self.tokens.append(("name", value, line))
            elif kind == 5:
                self.tokens.append(("num", value, line))
            elif kind == 6 and not value.isspace():
                self.tokens.append(("punct", value, line))
        self.i = 0

    def peek(self, offset=0):
        j = self.i + offset
        return self.tokens[j] if j < len(self.tokens) else ("eof", "", self.tokens[-1][2] if self.tokens else 1)

    def next(self):
        t = self.peek()
        self.i += 1
        return t

    def error(self, message, token=None):
        token = token or self.peek()
        return RcError(f"{self.path}:{token[2]}: {message}")

    def expect(self, kind, value=None):
        t = self.next()
        if t[0] != kind or (value is not None and t[1] != value):
            want = f"'{value}'" if value else kind
            raise self.error(f"expected {want}, found '{t[1] or 'end of file'}'", t)
        return t

    def skip_comma(self):
        if self.peek()[0] == "punct" and self.peek()[1] == ",":
            self.next()


def unquote(literal, path, line):
    body = literal[1:-1].replace('""', '"')
    out = []
    i = 0
    escapes = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "r": "\r", "a": "\a"}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            nxt = body[i + 1]
            if nxt not in escapes:
                raise RcError(f"{path}:{line}: unknown escape \\{nxt} in {literal}")
            out.append(escapes[nxt])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def cpp_string(text):
    out = ['"']
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif c == "\r":
            out.append("\\r")
        elif ord(c) < 32 or ord(c) > 126:
            out.append("\\%03o" % ord(c))
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def number(lex):
    """A number or identifier, possibly negated: returned as C++ text."""
    t = lex.next()
    if t[0] in ("num", "name"):
        return t[1]
    if t[0] == "punct" and t[1] == "-" and lex.peek()[0] in ("num", "name"):
        return "-" + lex.next()[1]
    raise lex.error(f"expected a number, found '{t[1] or 'end of file'}'", t)


def style_expression(lex):
    """STYLE operands joined by '|' with optional NOT: (added names, removed names)."""
    added, removed = [], []
    while True:
        negate = False
        if lex.peek() == ("name", "NOT", lex.peek()[2]):
            lex.next()
            negate = True
        operand = number(lex)
        (removed if negate else added).append(operand)
        if lex.peek()[0] == "punct" and lex.peek()[1] == "|":
            lex.next()
            continue
        return added, removed


def style_text(added, removed):
    text = " | ".join(added) if added else "0"
    if removed:
        text = f"({text}) & ~static_cast<DWORD>({' | '.join(removed)})"
    return f"static_cast<DWORD>({text})"


def at_style(t):
    """True when token t, after a comma, starts a style expression and not the next statement."""
    if t[0] == "num":
        return True
    if t[0] == "name":
        return t[1] not in CONTROLS and t[1] != "CONTROL" and t[1] != "END"
    return t[0] == "punct" and t[1] == "-"


def control(lex, keyword):
    cls, mask, defaults, has_text = CONTROLS[keyword]
    text = ""
    if has_text:
        text = lex.expect("str")[1]
        lex.skip_comma()
    ident = number(lex)
    rect = []
    for _ in range(4):
        lex.expect("punct", ",")
        rect.append(number(lex))
    added, removed = ["WS_CHILD", "WS_VISIBLE"], []
    given = []
    if lex.peek()[0] == "punct" and lex.peek()[1] == "," and at_style(lex.peek(1)):
        lex.next()
        given, removed = style_expression(lex)
        if lex.peek()[0] == "punct" and lex.peek()[1] == ",":  # extended style
            lex.next()
            style_expression(lex)
    default_names = [d.strip() for d in defaults.split("|")]
    if any(g.startswith(TYPE_NAMES) for g in given):
        default_names = [d for d in default_names if not d.startswith(TYPE_NAMES)]
    added += default_names + given
    return (cls, text, ident, style_text(added, removed), rect)


def generic_control(lex):
    text = lex.expect("str")[1]
    lex.skip_comma()
    ident = number(lex)
    lex.expect("punct", ",")
    cls = lex.expect("str")[1]
    lex.expect("punct", ",")
    added, removed = style_expression(lex)
    rect = []
    for _ in range(4):
        lex.expect("punct", ",")
        rect.append(number(lex))
    if lex.peek()[0] == "punct" and lex.peek()[1] == ",":
        lex.next()
        style_expression(lex)
    canonical = {"button": "Button", "edit": "Edit", "static": "Static", "combobox": "ComboBox"}
    return (canonical.get(cls.lower(), cls), text, ident, style_text(["WS_CHILD", "WS_VISIBLE"] + added, removed), rect)


def dialog(lex, name):
    lex.next()  # DIALOG or DIALOGEX
    while lex.peek()[0] == "name" and lex.peek()[1] in ("DISCARDABLE", "MOVEABLE", "PURE", "PRELOAD", "LOADONCALL", "FIXED", "IMPURE"):
        lex.next()
    rect = [number(lex)]
    for _ in range(3):
        lex.expect("punct", ",")
        rect.append(number(lex))
    d = {"id": name, "rect": rect, "style": style_text(["WS_POPUP", "WS_BORDER", "WS_SYSMENU"], []),
         "caption": None, "font": ("0", None), "items": []}
    while True:
        t = lex.next()
        if t[0] == "name" and t[1] in ("BEGIN",) or t == ("punct", "{", t[2]):
            break
        if t[0] != "name":
            raise lex.error(f"unexpected '{t[1]}' in the options of dialog {name}", t)
        if t[1] == "STYLE":
            d["style"] = style_text(*style_expression(lex))
        elif t[1] == "EXSTYLE":
            style_expression(lex)
        elif t[1] == "CAPTION":
            d["caption"] = lex.expect("str")[1]
        elif t[1] == "FONT":
            size = number(lex)
            lex.expect("punct", ",")
            d["font"] = (size, lex.expect("str")[1])
            while lex.peek()[0] == "punct" and lex.peek()[1] == ",":
                lex.next()
                number(lex)
        elif t[1] in ("LANGUAGE", "CHARACTERISTICS", "VERSION", "MENU", "CLASS"):
            lex.next()
            while lex.peek()[0] == "punct" and lex.peek()[1] == ",":
                lex.next()
                lex.next()
        else:
            raise lex.error(f"unknown dialog option {t[1]} in dialog {name}", t)
    while True:
        t = lex.next()
        if t[0] == "name" and t[1] == "END" or t == ("punct", "}", t[2]):
            return d
        if t[0] == "name" and t[1] in CONTROLS:
            d["items"].append(control(lex, t[1]))
        elif t[0] == "name" and t[1] == "CONTROL":
            d["items"].append(generic_control(lex))
        else:
            raise lex.error(f"unknown control statement '{t[1] or 'end of file'}' in dialog {name}", t)


def stringtable(lex):
    while lex.peek()[0] == "name" and lex.peek()[1] not in ("BEGIN",):
        lex.next()
    t = lex.next()
    if not (t[0] == "name" and t[1] == "BEGIN" or t[1] == "{"):
        raise lex.error("expected BEGIN after STRINGTABLE", t)
    strings = []
    while True:
        t = lex.peek()
        if t[0] == "name" and t[1] == "END" or t[1] == "}":
            lex.next()
            return strings
        ident = number(lex)
        lex.skip_comma()
        strings.append((ident, lex.expect("str")[1]))


def parse(path):
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    includes = []
    body = []
    for n, line in enumerate(lines, 1):
        s = line.strip()
        if s.startswith("#"):
            m = re.match(r'#\s*include\s+"([^"]+)"', s)
            if m:
                includes.append(m.group(1))
            elif not re.match(r"#\s*(include|define|undef|if|ifdef|ifndef|else|elif|endif|pragma)\b", s):
                raise RcError(f"{path}:{n}: unknown preprocessor line: {s}")
            body.append("")
        else:
            body.append(line)
    lex = Lexer("\n".join(body), path)
    dialogs, strings = [], []
    while lex.peek()[0] != "eof":
        t = lex.peek()
        if t[0] == "name" and t[1] == "STRINGTABLE":
            lex.next()
            strings += stringtable(lex)
        elif t[0] in ("name", "num") and lex.peek(1)[0] == "name" and lex.peek(1)[1] in ("DIALOG", "DIALOGEX"):
            lex.next()
            dialogs.append(dialog(lex, t[1]))
        else:
            raise lex.error(f"unknown resource statement '{t[1]}'")
    return includes, dialogs, strings


def generate(path, includes, dialogs, strings):
    out = [f"// Generated from {os.path.basename(path)} by rc_to_cpp.py: edit the resource script instead.",
           '#include "win32/windows.h"']
    out += [f'#include "{inc}"' for inc in includes]
    out += ["", "namespace {"]
    for d in dialogs:
        out.append(f"const win32::DialogItemResource items_{d['id']}[] = {{")
        for cls, text, ident, style, r in d["items"]:
            out.append(f"    {{{cpp_string(cls)}, {cpp_string(text)}, {ident}, {style}, {r[0]}, {r[1]}, {r[2]}, {r[3]}}},")
        if not d["items"]:
            out.append('    {"", "", 0, 0, 0, 0, 0, 0},')
        out.append("};")
    out.append("const win32::DialogResource dialogs[] = {")
    for d in dialogs:
        r = d["rect"]
        caption = cpp_string(d["caption"]) if d["caption"] is not None else "nullptr"
        face = cpp_string(d["font"][1]) if d["font"][1] else "nullptr"
        out.append(f"    {{{d['id']}, {d['style']}, {r[0]}, {r[1]}, {r[2]}, {r[3]}, {caption}, {d['font'][0]}, {face}, "
                   f"items_{d['id']}, {len(d['items'])}}},")
    if not dialogs:
        out.append("    {0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr, 0},")
    out.append("};")
    out.append("const win32::StringResource strings[] = {")
    for ident, text in strings:
        out.append(f"    {{{ident}, {cpp_string(text)}}},")
    if not strings:
        out.append('    {0, ""},')
    out.append("};")
    out.append("}  // namespace")
    out.append("")
    out.append(f"WIN32_MODULE_RESOURCES = {{dialogs, {len(dialogs)}, strings, {len(strings)}}};")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 3:
        print("usage: rc_to_cpp.py INPUT.rc OUTPUT.cpp", file=sys.stderr)
        return 2
    try:
        includes, dialogs, strings = parse(argv[1])
    except (OSError, RcError) as e:
        print(f"rc_to_cpp: {e}", file=sys.stderr)
        return 1
    text = generate(argv[1], includes, dialogs, strings)
    tmp = argv[2] + ".tmp"
    with open(tmp, "w", encoding="latin-1") as f:
        f.write(text)
    os.replace(tmp, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
