#!/usr/bin/env python3
"""Writes the manual page lumbrel.6 from the program's own --help text, so that the two always
say the same: the usage lines, the options, the tools and the controls come from it; the files
section is written here.
Usage: manpage.py VERSION HELP_TEXT_FILE OUT.6"""
import re
import sys


def esc(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def blocks(lines):
    """The help text's paragraphs, split at blank lines."""
    block = []
    for line in lines:
        if line.strip():
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def items(block):
    """Two-column rows ("  NAME   what", the second column where the block's first row has it, the
    what going on in lines indented to it) as pairs; running text (indented by two, no second
    column) as (None, text), its lines joined."""
    out = []
    first = next((re.match(r"^  \S.*?\s{2,}(?=\S)", l) for l in block if re.match(r"^  \S.*?\s{2,}\S", l)), None)
    column = first.end() if first else 0
    for line in block:
        if column and len(line) > column and line[:2] == "  " and line[2] != " " and \
                line[column - 1] == " " and line[column] != " " and line[2:column].strip():
            out.append([line[2:column].strip(), line[column:].strip()])
        elif column and line[:column].strip() == "" and out and out[-1][0] is not None:
            out[-1][1] += " " + line.strip()
        elif out and out[-1][0] is None:
            out[-1][1] += " " + line.strip()
        else:
            out.append([None, line.strip()])
    return out


def main():
    version, help_path, out_path = sys.argv[1:4]
    lines = open(help_path, encoding="utf-8").read().splitlines()
    paragraphs = list(blocks(lines))
    usage, description = paragraphs[0], paragraphs[1]
    page = [
        '.TH LUMBREL 6 "" "Lumbrel %s" "Games"' % version,
        ".SH NAME",
        "lumbrel \\- plays the 1992 DOS platform game Vokle the Veq from its own files",
        ".SH SYNOPSIS",
    ]
    for line in usage:
        words = line.replace("Usage:", "").strip()
        page += [esc(words), ".br"]
    page += [".SH DESCRIPTION", esc(" ".join(l.strip() for l in description))]
    page += ["A fresh installation plays the demo game that comes with it."]
    section_names = {"Tools": "TOOLS", "Controls": "CONTROLS"}
    current = "OPTIONS"
    page.append(".SH OPTIONS")
    for block in paragraphs[2:]:
        head = block[0]
        if not head.startswith(" "):
            word = head.split()[0].rstrip(",:")
            current = section_names.get(word, current)
            page += [".SH " + current, esc(head.rstrip(":") + ".")]
            block = block[1:]
        for name, what in items(block):
            if name is None:
                page += [".PP", esc(what)]
            elif current == "CONTROLS":
                columns = [name] + re.split(r"\s{2,}", what)
                keys = columns[1] if len(columns) > 1 else "-"
                pads = columns[2] if len(columns) > 2 else "-"
                page += [".TP", "\\fB%s\\fR" % esc(columns[0]), esc("keyboard: %s; gamepad: %s" % (keys, pads))]
            else:
                page += [".TP", "\\fB%s\\fR" % esc(name), esc(what)]
    page += [
        ".SH FILES",
        ".TP",
        "\\fIengine.ini\\fR",
        esc("The settings, with a comment on each. Read from the working folder, then from the "
            "program's folder, then from the per-user file $XDG_CONFIG_HOME/lumbrel/engine.ini "
            "(~/.config/lumbrel/engine.ini when XDG_CONFIG_HOME is not set). The options screen "
            "saves its changes into the file it read; without one, an installed program saves them "
            "in the per-user file. An engine.ini that can't be read is left as it is: the game "
            "plays with the defaults and saves nothing."),
        ".TP",
        "\\fI~/.local/share/Lumbrel/game/\\fR",
        esc("Copy VEQ.COM and the .SQZ files of the DOS game here to play it (names match without "
            "regard to case); without them the installed demo game plays."),
        ".TP",
        "\\fI~/.local/share/Lumbrel/\\fR",
        esc("The saves, one quick save per game (quick-HASH.sav), unless [engine] save_dir names "
            "another folder."),
        ".TP",
        "\\fI/usr/share/games/lumbrel/game/\\fR",
        esc("The demo game."),
        ".SH ENVIRONMENT",
        ".TP",
        "\\fBXDG_CONFIG_HOME\\fR, \\fBXDG_DATA_HOME\\fR",
        esc("Where the per-user settings and files are kept."),
        ".SH SEE ALSO",
        esc("The README in /usr/share/doc/lumbrel/ tells the controls, the options and the saves at "
            "length; lumbrel --debug names each place it looked for its files."),
    ]
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("\n".join(page) + "\n")


main()
