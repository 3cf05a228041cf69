#!/usr/bin/env bash
# Checks a built package as a user's machine would see it: unpacks it into a temporary root and
# there runs the unpacked tolvane-cli (an import that needs IF-MIB from the unpacked standard
# modules) and the unpacked editor (offscreen, a picture of its window); validates the desktop
# entry and the AppStream metainfo; runs lintian, which must report no errors. Prints the
# package's size and its installed size.
#   tools/package/check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
fail() { printf 'package check: %s\n' "$*" >&2; exit 1; }

# The command-line program, with the standard modules of the package (and nothing of the build).
export TOLVANE_CACHE_DIR=$work/cache
cat >"$work/ACME-IF-MIB.mib" <<'MIB'
ACME-IF-MIB DEFINITIONS ::= BEGIN
IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, Counter32, enterprises FROM SNMPv2-SMI
    ifIndex FROM IF-MIB;
acmeIf MODULE-IDENTITY
    LAST-UPDATED "202612130000Z"
    ORGANIZATION "Acme"
    CONTACT-INFO "none"
    DESCRIPTION "A module that needs IF-MIB."
    ::= { enterprises 99999 }
acmeIfTable OBJECT-TYPE
    SYNTAX SEQUENCE OF AcmeIfEntry
    MAX-ACCESS not-accessible
    STATUS current
    DESCRIPTION "Rows."
    ::= { acmeIf 1 }
acmeIfEntry OBJECT-TYPE
    SYNTAX AcmeIfEntry
    MAX-ACCESS not-accessible
    STATUS current
    DESCRIPTION "A row per interface."
    INDEX { ifIndex }
    ::= { acmeIfTable 1 }
AcmeIfEntry ::= SEQUENCE { acmeIfDrops Counter32 }
acmeIfDrops OBJECT-TYPE
    SYNTAX Counter32
    MAX-ACCESS read-only
    STATUS current
    DESCRIPTION "Drops."
    ::= { acmeIfEntry 1 }
END
MIB
"$usr/bin/tolvane-cli" --version | grep -q '^tolvane-cli [0-9]' || fail "tolvane-cli --version"
"$usr/bin/tolvane-cli" import --verbose -o "$work/acme.vqlib" "$work/ACME-IF-MIB.mib" >"$work/import.log" ||
  fail "the unpacked tolvane-cli import failed: $(tail -5 "$work/import.log")"
grep -qF "Load: $usr/share/tolvane/stdmib/IF-MIB.mib" "$work/import.log" ||
  fail "IF-MIB was not read from the unpacked share/tolvane/stdmib"
grep -q '1\.3\.6\.1\.4\.1\.99999\.1\.1\.1' "$work/acme.vqlib" || fail "the library lacks acmeIfDrops"

# The editor: opens the library offscreen and saves a picture of its window.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime TOLVANE_SETTINGS=$work/settings.ini
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$usr/bin/tolvane" --version | grep -q '^Tolvane [0-9]' || fail "tolvane --version"
timeout 60 "$usr/bin/tolvane" --screenshot "$work/window.png" "$work/acme.vqlib" || fail "the unpacked editor failed"
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "no picture of the window"

# Desktop integration and the package's own checks.
desktop-file-validate "$usr/share/applications/com.quandrel.Tolvane.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/com.quandrel.Tolvane.metainfo.xml" >/dev/null
xmllint --noout "$usr/share/mime/packages/com.quandrel.Tolvane.xml"
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb"

printf 'package check: %s passed (package %s KB, installed %s KB)\n' "$(basename "$deb")" \
  "$(($(stat -c %s "$deb") / 1024))" "$(dpkg-deb -f "$deb" Installed-Size)"
