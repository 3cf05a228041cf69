#!/usr/bin/env python3
"""Writes definitions-only copies of standard MIB modules.

    python3 tools/stdmib/generate.py [--check CLI] [--prune] SOURCE-DIR OUTPUT-DIR

Reads every module file of SOURCE-DIR (*.txt, *.my, *.mib and files without an extension) and
writes each module it defines to OUTPUT-DIR/<MODULE-NAME>.mib, keeping what a MIB reader needs to
resolve names, OIDs and types: the header, EXPORTS and IMPORTS, every type assignment and textual
convention (syntax, ranges, sizes, enumerations, BITS, DISPLAY-HINT, STATUS), every value
assignment with its macro and clauses (SYNTAX, UNITS, MAX-ACCESS/ACCESS, STATUS, INDEX, AUGMENTS,
DEFVAL, OBJECTS, NOTIFICATIONS, LAST-UPDATED, ...) and its value, and MACRO definitions. Dropped:
every comment, and the DESCRIPTION, REFERENCE, ORGANIZATION, CONTACT-INFO, PRODUCT-RELEASE and
REVISION clauses with their quoted text.

The modules written by hand for this project (OWN_MODULES) are never written or touched.

Modules left out are listed in tools/stdmib/excluded.txt (one "MODULE<TAB>FILE<TAB>REASON" line
each): with --check CLI the generator runs "CLI parse FILE" on every source file, leaves out each
module whose source the reader refuses and writes that list anew; without --check it reads the
list and leaves out the modules it names, so the output is the same without the reader at hand.
--prune removes *.mib files of OUTPUT-DIR that are neither hand-written modules nor written now.

Output is plain ASCII-compatible text as read (bytes above 127 pass through unchanged), LF line
ends, and the same bytes on every run.
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
EXCLUDED_LIST = os.path.join(HERE, "excluded.txt")

# Written for this project; never generated, overwritten or removed.
OWN_MODULES = {
    "QUANDREL-STANDARD-MIB", "RFC-1212", "RFC-1215", "RFC1155-SMI", "RFC1158-MIB",
    "SNMPv2-CONF", "SNMPv2-SMI", "SNMPv2-TC",
}

SOURCE_EXTENSIONS = {".txt", ".my", ".mib", ""}

# Clause keywords of macro invocations; a clause runs from its keyword to the next one.
CLAUSE_KEYWORDS = {
    "SYNTAX", "UNITS", "MAX-ACCESS", "ACCESS", "MIN-ACCESS", "STATUS", "DESCRIPTION", "REFERENCE",
    "INDEX", "AUGMENTS", "DEFVAL", "OBJECTS", "NOTIFICATIONS", "LAST-UPDATED", "ORGANIZATION",
    "CONTACT-INFO", "REVISION", "ENTERPRISE", "VARIABLES", "DISPLAY-HINT", "MODULE",
    "MANDATORY-GROUPS", "GROUP", "WRITE-SYNTAX", "PRODUCT-RELEASE", "SUPPORTS", "INCLUDES",
    "VARIATION", "CREATION-REQUIRES",
}
# "OBJECT" starts a clause only inside these (elsewhere it begins OBJECT IDENTIFIER).
OBJECT_CLAUSE_MACROS = {"MODULE-COMPLIANCE", "AGENT-CAPABILITIES"}
# Clauses of prose: dropped with their quoted text.
PROSE_CLAUSES = {"DESCRIPTION", "REFERENCE", "ORGANIZATION", "CONTACT-INFO", "PRODUCT-RELEASE", "REVISION"}

# Indentation of clause keywords, per macro (default 4).
NESTED_INDENT = {
    "MODULE-COMPLIANCE": {"MANDATORY-GROUPS": 8, "GROUP": 8, "OBJECT": 8,
                          "SYNTAX": 12, "WRITE-SYNTAX": 12, "MIN-ACCESS": 12},
    "AGENT-CAPABILITIES": {"INCLUDES": 8, "VARIATION": 8, "SYNTAX": 12, "WRITE-SYNTAX": 12,
                           "ACCESS": 12, "CREATION-REQUIRES": 12, "DEFVAL": 12},
}

WIDTH = 78
KEYWORD_WIDTH = 12  # clause values start this many columns after the keyword's indentation


class MibSyntaxError(Exception):
    def __init__(self, message: str, line: int):
        super().__init__(f"line {line}: {message}")
        self.line = line


# --------------------------------------------------------------------------------------------
# Tokens

@dataclass(slots=True)
class Token:
    kind: str    # "word", "number", "string", "quoted" ('...'H/B), "punct"
    text: str
    glued: bool  # no blank and no comment between this token and the one before
    line: int
    col: int = 0  # column in its source line

    def is_word(self, text: str | None = None) -> bool:
        return self.kind == "word" and (text is None or self.text == text)

    def is_punct(self, text: str) -> bool:
        return self.kind == "punct" and self.text == text


def _is_word_char(c: str) -> bool:
    return c.isascii() and (c.isalnum() or c in "-_")


def tokenize(text: str) -> list[Token]:
    """Cuts module text into tokens. A comment starts at "--" and ends at the end of its line or
    at the next "--" that stands alone (a longer run of dashes, as in "-- ---- --" rulers, does
    not end it; the run that opens a comment belongs to it whole)."""
    tokens: list[Token] = []
    n = len(text)
    i = 0
    line = 1
    line_start = 0
    glued = True

    def dash_run(at: int) -> int:
        j = at
        while j < n and text[j] == "-":
            j += 1
        return j - at

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            line_start = i
            glued = False
            continue
        if c in " \t\r\f\v":
            i += 1
            glued = False
            continue
        if c == "-" and i + 1 < n and text[i + 1] == "-":
            i += dash_run(i)
            while i < n and text[i] not in "\r\n":
                if text[i] == "-":
                    run = dash_run(i)
                    i += run
                    if run == 2:
                        break
                else:
                    i += 1
            glued = False
            continue
        start, start_line, col = i, line, i - line_start
        if c == '"':
            i += 1
            while True:
                end = text.find('"', i)
                if end < 0:
                    raise MibSyntaxError("unterminated string", start_line)
                if "\n" in text[i:end]:
                    line += text.count("\n", i, end)
                    line_start = text.rfind("\n", i, end) + 1
                i = end + 1
                if i < n and text[i] == '"':  # "" stands for one quote
                    i += 1
                    continue
                break
            tokens.append(Token("string", text[start:i], glued, start_line, col))
        elif c == "'":
            end = text.find("'", i + 1)
            if end < 0:
                raise MibSyntaxError("unterminated quoted value", start_line)
            if "\n" in text[i:end]:
                line += text.count("\n", i, end)
                line_start = text.rfind("\n", i, end) + 1
            i = end + 1
            if i < n and text[i] in "HhBb":
                i += 1
            tokens.append(Token("quoted", text[start:i], glued, start_line, col))
        elif c.isascii() and c.isalpha():
            i += 1
            while i < n and _is_word_char(text[i]):
                if text[i] == "-" and i + 1 < n and text[i + 1] == "-":
                    break  # a comment starts
                i += 1
            tokens.append(Token("word", text[start:i], glued, start_line, col))
        elif c.isdigit() or (c == "-" and i + 1 < n and text[i + 1].isdigit()):
            i += 1
            while i < n and text[i].isdigit():
                i += 1
            tokens.append(Token("number", text[start:i], glued, start_line, col))
        elif text.startswith("::=", i):
            i += 3
            tokens.append(Token("punct", "::=", glued, start_line, col))
        elif text.startswith("...", i):
            i += 3
            tokens.append(Token("punct", "...", glued, start_line, col))
        elif text.startswith("..", i):
            i += 2
            tokens.append(Token("punct", "..", glued, start_line, col))
        else:
            i += 1
            tokens.append(Token("punct", c, glued, start_line, col))
        glued = True
    return tokens


# --------------------------------------------------------------------------------------------
# Module structure

@dataclass
class Assignment:
    kind: str                 # "macro", "type", "tc", "value"
    name: Token
    left: list[Token] = field(default_factory=list)   # value: macro or type and clauses
    right: list[Token] = field(default_factory=list)  # type, value, or macro body with END
    assign: Token | None = None


@dataclass
class Module:
    name: str
    header: list[Token]
    exports: list[Token] | None = None
    imports: list[Token] | None = None
    body: list[Assignment] = field(default_factory=list)
    end: Token | None = None


class Parser:
    def __init__(self, tokens: list[Token]):
        self.t = tokens
        self.i = 0

    def peek(self, k: int = 0) -> Token | None:
        j = self.i + k
        return self.t[j] if j < len(self.t) else None

    def line(self) -> int:
        tok = self.peek()
        return tok.line if tok else (self.t[-1].line if self.t else 0)

    def take(self) -> Token:
        tok = self.peek()
        if tok is None:
            raise MibSyntaxError("unexpected end of file", self.line())
        self.i += 1
        return tok

    def expect_word(self, text: str | None = None) -> Token:
        tok = self.take()
        if not tok.is_word(text):
            raise MibSyntaxError(f"expected {text or 'a name'}, found {tok.text!r}", tok.line)
        return tok

    def balanced(self, open_: str, close: str) -> list[Token]:
        """The group starting at the current token (open_) up to its matching close."""
        out = [self.take()]
        depth = 1
        while depth:
            tok = self.take()
            out.append(tok)
            if tok.is_punct(open_):
                depth += 1
            elif tok.is_punct(close):
                depth -= 1
        return out

    def until_semicolon(self) -> list[Token]:
        out = []
        while True:
            tok = self.take()
            out.append(tok)
            if tok.is_punct(";"):
                return out

    # A type, as it follows "::=" of a type assignment or SYNTAX.
    def type_(self) -> list[Token]:
        out: list[Token] = []
        tok = self.peek()
        if tok is None:
            raise MibSyntaxError("type expected", self.line())
        if tok.is_punct("["):
            out += self.balanced("[", "]")
            tok = self.peek()
            if tok is not None and tok.kind == "word" and tok.text in ("IMPLICIT", "EXPLICIT"):
                out.append(self.take())
            return out + self.type_()
        first = self.expect_word()
        out.append(first)
        word = first.text
        if word in ("OCTET", "BIT"):
            out.append(self.expect_word("STRING"))
        elif word == "OBJECT":
            out.append(self.expect_word("IDENTIFIER"))
        elif word in ("SEQUENCE", "SET"):
            nxt = self.peek()
            if nxt is not None and nxt.is_word("OF"):
                out.append(self.take())
                return out + self.type_()
            if nxt is not None and nxt.is_punct("{"):
                out += self.balanced("{", "}")
        elif word == "CHOICE":
            out += self.balanced("{", "}")
        else:
            nxt = self.peek()
            if nxt is not None and nxt.is_punct("."):  # Module.Type
                out.append(self.take())
                out.append(self.expect_word())
            nxt = self.peek()
            if nxt is not None and nxt.is_punct("{"):
                out += self.balanced("{", "}")
        while (nxt := self.peek()) is not None and nxt.is_punct("("):
            out += self.balanced("(", ")")
        return out

    def textual_convention(self) -> list[Token]:
        out = [self.take()]  # TEXTUAL-CONVENTION
        while True:
            tok = self.peek()
            if tok is None:
                raise MibSyntaxError("SYNTAX expected", self.line())
            if tok.is_word("SYNTAX"):
                out.append(self.take())
                return out + self.type_()
            if tok.is_punct("{"):
                out += self.balanced("{", "}")
            else:
                out.append(self.take())

    def value(self) -> list[Token]:
        tok = self.peek()
        if tok is not None and tok.is_punct("{"):
            return self.balanced("{", "}")
        return [self.take()]

    def module(self) -> Module:
        header = []
        name = self.expect_word()
        header.append(name)
        while True:
            tok = self.take()
            header.append(tok)
            if tok.is_word("BEGIN"):
                break
        if not any(t.is_word("DEFINITIONS") for t in header):
            raise MibSyntaxError("DEFINITIONS expected", name.line)
        mod = Module(name.text, header)
        while True:
            tok = self.peek()
            if tok is None:
                raise MibSyntaxError("END expected", self.line())
            if tok.is_word("END"):
                mod.end = self.take()
                return mod
            if tok.is_word("EXPORTS") and not mod.body and mod.exports is None:
                mod.exports = self.until_semicolon()
            elif tok.is_word("IMPORTS") and not mod.body and mod.imports is None:
                mod.imports = self.until_semicolon()
            else:
                mod.body.append(self.assignment())

    def assignment(self) -> Assignment:
        name = self.expect_word()
        nxt = self.peek()
        if nxt is not None and nxt.is_word("MACRO"):
            a = Assignment("macro", name, left=[self.take()])
            a.assign = self.take()
            if not a.assign.is_punct("::="):
                raise MibSyntaxError("::= expected after MACRO", a.assign.line)
            begin = self.expect_word("BEGIN")
            a.right = [begin]
            while True:
                tok = self.take()
                a.right.append(tok)
                if tok.is_word("END"):
                    return a
        if nxt is not None and nxt.is_punct("::="):
            a = Assignment("type", name)
            a.assign = self.take()
            tok = self.peek()
            if tok is not None and tok.is_word("TEXTUAL-CONVENTION"):
                a.kind = "tc"
                a.right = self.textual_convention()
            else:
                a.right = self.type_()
            return a
        a = Assignment("value", name)
        depth = 0
        while True:
            tok = self.take()
            if depth == 0 and tok.is_punct("::="):
                a.assign = tok
                break
            if tok.kind == "punct" and tok.text in "{([":
                depth += 1
            elif tok.kind == "punct" and tok.text in "})]":
                depth -= 1
            a.left.append(tok)
        if not a.left:
            raise MibSyntaxError("macro or type expected", name.line)
        a.right = self.value()
        return a


def parse(text: str) -> Module:
    p = Parser(tokenize(text))
    return p.module()


# --------------------------------------------------------------------------------------------
# Output

def join(tokens: list[Token]) -> str:
    """Tokens on one line: glued tokens stay glued, others get one blank."""
    parts = []
    for k, tok in enumerate(tokens):
        if k and not tok.glued:
            parts.append(" ")
        parts.append(tok.text.replace("\r\n", "\n"))
    return "".join(parts)


def wrapped(tokens: list[Token], first_column: int, indent: int, width: int = WIDTH) -> str:
    """Tokens filled into lines no wider than width where possible; a line is only broken after a
    comma that a blank followed in the source."""
    out = []
    column = first_column
    for k, tok in enumerate(tokens):
        text = tok.text.replace("\r\n", "\n")
        if k and not tok.glued:
            # Length up to the next place where a break is allowed.
            run = len(text)
            j = k + 1
            while j < len(tokens) and not (tokens[j - 1].is_punct(",") and not tokens[j].glued):
                run += len(tokens[j].text) + (0 if tokens[j].glued else 1)
                j += 1
            if tokens[k - 1].is_punct(",") and column + 1 + run > width and column > indent:
                out.append("\n" + " " * indent)
                column = indent
            else:
                out.append(" ")
                column += 1
        out.append(text)
        column = column + len(text) if "\n" not in text else len(text) - text.rfind("\n") - 1
    return "".join(out)


def split_items(group: list[Token]) -> list[list[Token]] | None:
    """The items of a brace group ("{" a, b "}"), split at its own commas; None when a comma is
    glued to the next item (the break would change how a reader sees the text)."""
    items: list[list[Token]] = [[]]
    depth = 0
    inner = group[1:-1]
    for k, tok in enumerate(inner):
        if tok.kind == "punct" and tok.text in "{([":
            depth += 1
        elif tok.kind == "punct" and tok.text in "})]":
            depth -= 1
        if depth == 0 and tok.is_punct(","):
            items[-1].append(tok)
            if k + 1 < len(inner):
                if inner[k + 1].glued:
                    return None
                items.append([])
            continue
        items[-1].append(tok)
    if not items[-1]:
        items.pop()
    return items


def render_tokens(tokens: list[Token], column: int, indent: int, multiline_braces: bool) -> str:
    """A clause value or a type that starts at `column`: its last top-level brace group one item
    per line (items at indent + 4, the closing brace at indent) when asked for or when it does
    not fit, the rest filled; SEQUENCE and CHOICE members with their names in one column."""
    flat = join(tokens)
    last_open = None
    depth = 0
    for k, tok in enumerate(tokens):
        if tok.is_punct("{"):
            if depth == 0:
                last_open = k
            depth += 1
        elif tok.is_punct("}"):
            depth -= 1
    fits = column + len(flat) <= WIDTH and "\n" not in flat
    if last_open is None or tokens[-1].text != "}" or (fits and not multiline_braces):
        return wrapped(tokens, column, indent + 4)
    group = tokens[last_open:]
    items = split_items(group)
    first_inner = group[1] if len(group) > 2 else None
    members = last_open == 1 and tokens[0].text in ("SEQUENCE", "CHOICE")
    if (items is None or len(items) < (1 if members else 2) or first_inner is None
            or first_inner.glued or group[-1].glued):
        return wrapped(tokens, column, indent + 4)
    head = tokens[: last_open + 1]
    text = wrapped(head, column, indent + 4)
    members = members and all(len(item) > 1 and item[0].kind == "word" and not item[1].glued
                              for item in items)
    name_width = min(max(len(item[0].text) for item in items), 32) if members else 0
    for item in items:
        text += "\n" + " " * (indent + 4)
        if members:
            name = item[0].text.ljust(name_width)
            text += name + " " + wrapped(item[1:], indent + 5 + len(name), indent + 8)
        else:
            text += wrapped(item, indent + 4, indent + 8)
    return text + "\n" + " " * indent + "}"


def is_enumeration(tokens: list[Token]) -> bool:
    """Named numbers or bits: "{ name(1), ... }"."""
    for k in range(len(tokens) - 3):
        if (tokens[k].kind == "word" and tokens[k + 1].is_punct("(")
                and tokens[k + 2].kind == "number" and tokens[k + 3].is_punct(")")):
            return True
    return False


def split_clauses(macro: str, tokens: list[Token]) -> list[list[Token]]:
    clauses: list[list[Token]] = []
    depth = 0
    for tok in tokens:
        starts = depth == 0 and tok.kind == "word" and (
            tok.text in CLAUSE_KEYWORDS or (tok.text == "OBJECT" and macro in OBJECT_CLAUSE_MACROS))
        if starts:
            clauses.append([tok])
        elif clauses:
            clauses[-1].append(tok)
        else:
            raise MibSyntaxError(f"clause keyword expected, found {tok.text!r}", tok.line)
        if tok.kind == "punct" and tok.text in "{([":
            depth += 1
        elif tok.kind == "punct" and tok.text in "})]":
            depth -= 1
    return clauses


def kept_clauses(clauses: list[list[Token]], warnings: list[str]) -> list[list[Token]]:
    out = []
    for clause in clauses:
        keyword = clause[0].text
        if keyword in PROSE_CLAUSES:
            if len(clause) == 2 and clause[1].kind == "string":
                continue
            warnings.append(f"line {clause[0].line}: {keyword} without one quoted text kept")
        out.append(clause)
    return out


def render_clause(clause: list[Token], indent: int) -> str:
    keyword = clause[0].text
    value = clause[1:]
    text = " " * indent + keyword
    if not value:
        return text
    if value[0].glued:
        return text + render_tokens(value, len(text), indent, False)
    text = text.ljust(indent + KEYWORD_WIDTH) if len(keyword) < KEYWORD_WIDTH else text + " "
    multiline = keyword in ("SYNTAX", "WRITE-SYNTAX") and is_enumeration(value)
    return text + render_tokens(value, len(text), len(text), multiline)


def render_imports(tokens: list[Token]) -> str:
    """IMPORTS: each FROM group as its symbols filled into lines, then "FROM MODULE" below."""
    body = tokens[1:]  # after IMPORTS, up to and with ";"
    groups: list[tuple[list[Token], list[Token]]] = []
    symbols: list[Token] = []
    k = 0
    while k < len(body):
        tok = body[k]
        if tok.is_word("FROM") and k + 1 < len(body):
            source = [tok, body[k + 1]]
            k += 2
            # A module reference may carry an OID value.
            if k < len(body) and body[k].is_punct("{"):
                depth = 0
                while k < len(body):
                    source.append(body[k])
                    if body[k].is_punct("{"):
                        depth += 1
                    elif body[k].is_punct("}"):
                        depth -= 1
                        if depth == 0:
                            k += 1
                            break
                    k += 1
            groups.append((symbols, source))
            symbols = []
            continue
        symbols.append(tok)
        k += 1
    lines = ["IMPORTS"]
    for syms, source in groups:
        if syms:
            if syms[0].glued:
                lines[-1] += wrapped(syms, len(lines[-1]), 4)
            else:
                lines.append("    " + wrapped(syms, 4, 4))
        if source[0].glued:
            lines[-1] += join(source)
        else:
            lines.append("        " + join(source))
    if symbols:  # ";" and anything after the last FROM group
        tail = wrapped(symbols, 0, 4)
        if symbols[0].glued:
            lines[-1] += tail
        else:
            lines.append("    " + tail)
    return "\n".join(lines)


def render_macro(a: Assignment) -> str:
    """A MACRO definition: its tokens with the source's line breaks and the body lines' indentation
    relative to each other."""
    lines: list[list[Token]] = []
    prev_line = None
    for tok in a.right[1:-1]:
        if not lines or (tok.line != prev_line and not tok.glued):
            lines.append([])
        lines[-1].append(tok)
        prev_line = tok.line + tok.text.count("\n")
    margin = min((line[0].col for line in lines), default=0)
    out = [join([a.name] + a.left + [a.assign]), a.right[0].text]
    out += [" " * (4 + line[0].col - margin) + join(line) for line in lines]
    out.append(a.right[-1].text)
    return "\n".join(out)


def render_assignment(a: Assignment, warnings: list[str]) -> str:
    if a.kind == "macro":
        return render_macro(a)
    if a.kind == "type":
        head = a.name.text + (" " if not a.assign.glued else "") + "::="
        if a.right and not a.right[0].glued:
            head += " "
        multiline = a.right[0].text in ("SEQUENCE", "CHOICE") or is_enumeration(a.right)
        return head + render_tokens(a.right, len(head), 0, multiline)
    if a.kind == "tc":
        head = a.name.text + (" " if not a.assign.glued else "") + "::="
        tc = a.right[0]
        head += ("" if tc.glued else " ") + tc.text
        clauses = kept_clauses(split_clauses("TEXTUAL-CONVENTION", a.right[1:]), warnings)
        return "\n".join([head] + [render_clause(c, 4) for c in clauses])
    # Value assignment: "name MACRO" or "name TYPE", its clauses, then "::= value".
    k = 0
    depth = 0
    while k < len(a.left):
        tok = a.left[k]
        if depth == 0 and k > 0 and tok.kind == "word" and (
                tok.text in CLAUSE_KEYWORDS or (tok.text == "OBJECT" and a.left[0].text in OBJECT_CLAUSE_MACROS)):
            break
        if tok.kind == "punct" and tok.text in "{([":
            depth += 1
        elif tok.kind == "punct" and tok.text in "})]":
            depth -= 1
        k += 1
    macro_tokens, clause_tokens = a.left[:k], a.left[k:]
    head = a.name.text + ("" if macro_tokens[0].glued else " ") + join(macro_tokens)
    value = join(a.right)
    assign = ("" if a.assign.glued else " ") + "::=" + ("" if a.right[0].glued else " ") + value
    if not clause_tokens:
        return head + assign
    macro = macro_tokens[0].text
    indents = NESTED_INDENT.get(macro, {})
    lines = [head]
    for clause in kept_clauses(split_clauses(macro, clause_tokens), warnings):
        lines.append(render_clause(clause, indents.get(clause[0].text, 4)))
    if a.assign.glued:
        lines[-1] += assign
    else:
        lines.append("    " + assign.lstrip())
    return "\n".join(lines)


def render(mod: Module, warnings: list[str]) -> str:
    out = [join(mod.header), ""]
    if mod.exports is not None:
        out += [wrapped(mod.exports, 0, 4), ""]
    if mod.imports is not None:
        out += [render_imports(mod.imports), ""]
    previous = None  # kind of the previous assignment when it took one line
    for a in mod.body:
        text = render_assignment(a, warnings)
        short = a.kind if "\n" not in text else None
        if out[-1] != "" and not (short and short == previous):
            out.append("")
        out.append(text)
        previous = short
    if out[-1] != "":
        out.append("")
    out.append("END")
    return "\n".join(out) + "\n"


# --------------------------------------------------------------------------------------------
# Driver

def file_name_key(name: str) -> tuple:
    """The order in which our reader walks a folder: letter case ignored, then shorter first."""
    return (name.lower(), len(name), name)


def read_text(path: str) -> str:
    with open(path, "rb") as f:
        data = f.read()
    # latin-1 maps every byte to one character and back, so bytes above 127 pass through.
    return data.decode("latin-1").replace("\r\n", "\n").replace("\r", "\n")


def declared_module(text: str) -> str | None:
    """The module name of a file, or None for a file that holds no module."""
    try:
        tokens = tokenize(text)
    except MibSyntaxError:
        tokens = []
    for k in range(len(tokens) - 1):
        if tokens[k + 1].is_word("DEFINITIONS") and tokens[k].kind == "word":
            return tokens[k].text
    return None


def run_check(cli: str, path: str) -> str | None:
    """None when our reader parses the file; else its first error line."""
    proc = subprocess.run([cli, "parse", path], capture_output=True, text=True, errors="replace")
    if proc.returncode == 0:
        return None
    for line in proc.stderr.splitlines():
        if "error:" in line:
            return line.split("error:", 1)[1].strip()
    return (proc.stderr.strip().splitlines() or [f"exit status {proc.returncode}"])[0]


def load_excluded(path: str) -> dict[str, str]:
    excluded: dict[str, str] = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    parts = line.rstrip("\n").split("\t")
                    excluded[parts[0]] = parts[2] if len(parts) > 2 else ""
    return excluded


def main(argv: list[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("source", help="folder of standard module files")
    ap.add_argument("output", help="folder to write <MODULE>.mib files to")
    ap.add_argument("--check", metavar="CLI", help="tolvane-cli: leave out modules whose source it does not parse, "
                    "check that it parses every written file, and write the list of left-out modules")
    ap.add_argument("--excluded", default=EXCLUDED_LIST, help="list of left-out modules (default: %(default)s)")
    ap.add_argument("--prune", action="store_true", help="remove *.mib files of the output folder that are not "
                    "hand-written modules and not written by this run")
    args = ap.parse_args(argv)

    names = sorted((n for n in os.listdir(args.source)
                    if os.path.isfile(os.path.join(args.source, n))
                    and os.path.splitext(n)[1].lower() in SOURCE_EXTENSIONS), key=file_name_key)
    own_folded = {m.lower() for m in OWN_MODULES}
    excluded = {} if args.check else load_excluded(args.excluded)
    left_out: list[tuple[str, str, str]] = []  # module, file, reason
    written: dict[str, str] = {}  # module -> source file
    outputs: dict[str, bytes] = {}
    problems = 0

    for name in names:
        path = os.path.join(args.source, name)
        text = read_text(path)
        module = declared_module(text)
        if module is None:
            continue  # README and the like
        if module.lower() in own_folded:
            continue
        if module in written or module.lower() in {m.lower() for m in written}:
            left_out.append((module, name, f"also defined in {written[module]}, which is used"))
            continue
        if args.check:
            error = run_check(args.check, path)
            if error is not None:
                left_out.append((module, name, f"source refused by our reader: {error}"))
                continue
        elif module in excluded:
            left_out.append((module, name, excluded[module]))
            continue
        try:
            mod = parse(text)
        except MibSyntaxError as e:
            left_out.append((module, name, f"not understood by the generator: {e}"))
            continue
        warnings: list[str] = []
        outputs[mod.name] = render(mod, warnings).encode("latin-1")
        written[mod.name] = name
        for w in warnings:
            print(f"{name}: {w}", file=sys.stderr)

    os.makedirs(args.output, exist_ok=True)
    existing = {n for n in os.listdir(args.output)}
    for module, data in sorted(outputs.items()):
        target = os.path.join(args.output, module + ".mib")
        if os.path.exists(target):
            with open(target, "rb") as f:
                if f.read() == data:
                    continue
        with open(target, "wb") as f:
            f.write(data)
    if args.prune:
        keep = {m.lower() + ".mib" for m in outputs} | {m.lower() + ".mib" for m in OWN_MODULES}
        for n in sorted(existing):
            if n.lower().endswith(".mib") and n.lower() not in keep:
                os.remove(os.path.join(args.output, n))

    if args.check:
        for module in sorted(outputs):
            error = run_check(args.check, os.path.join(args.output, module + ".mib"))
            if error is not None:
                problems += 1
                print(f"{module}.mib: generated file refused by our reader: {error}", file=sys.stderr)
        with open(args.excluded, "w", encoding="utf-8", newline="\n") as f:
            f.write("# Modules of the source folder left out of the generated set: module, file, reason.\n")
            f.write("# Written by generate.py --check; read by generate.py without --check.\n")
            for module, name, reason in sorted(left_out, key=lambda r: r[0].lower()):
                f.write(f"{module}\t{name}\t{reason}\n")

    for module, name, reason in sorted(left_out, key=lambda r: r[0].lower()):
        print(f"left out {module} ({name}): {reason}", file=sys.stderr)
    print(f"{len(outputs)} modules written to {args.output}, {len(left_out)} left out", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
