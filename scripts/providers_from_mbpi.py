#!/usr/bin/env python3
"""Turns the public mobile broadband provider database (serviceproviders.xml of the Debian
package mobile-broadband-provider-info) into the dial-up provider table: one "provider"
element per internet access point, its ID the operator's MCC+MNC numbers; an operator that
only has CDMA service gets one entry whose APN is "CDMA". The text is written in code page
1252, characters outside it as character references.

usage: providers_from_mbpi.py [SERVICEPROVIDERS_XML] OUT_XML
"""
import sys
import xml.etree.ElementTree as ET

DEFAULT_SOURCE = "/usr/share/mobile-broadband-provider-info/serviceproviders.xml"


def attribute(value):
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("\n", " ").replace("\r", " ").replace("\t", " "))


def is_internet(apn):
    usages = [u.get("type", "") for u in apn.findall("usage")]
    return not usages or any("internet" in u.split("-") for u in usages)


def entries(root):
    for country in root.findall("country"):
        for provider in country.findall("provider"):
            name = (provider.findtext("name") or "").strip()
            ids = []
            for nid in provider.iter("network-id"):
                number = (nid.get("mcc", "") + nid.get("mnc", "")).strip()
                if number.isdigit() and number not in ids:
                    ids.append(number)
            if not ids:
                continue  # nothing a phone's operator query could match
            gsm = provider.find("gsm")
            apns = [a for a in gsm.findall("apn") if a.get("value") and is_internet(a)] if gsm is not None else []
            for apn in apns:
                yield (ids, name, apn.get("value").strip(), (apn.findtext("username") or "").strip(),
                       (apn.findtext("password") or "").strip())
            if not apns and provider.find("cdma") is not None:
                yield (ids, name, "CDMA", "", "")


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__.split("\n\n")[-1].strip() + "\n")
        return 2
    source = argv[1] if len(argv) == 3 else DEFAULT_SOURCE
    out = argv[-1]
    try:
        root = ET.parse(source).getroot()  # the package's own file: no DTD is loaded
    except (OSError, ET.ParseError) as e:
        sys.stderr.write("providers_from_mbpi: cannot read %s: %s\n" % (source, e))
        return 1
    lines = ['<?xml version="1.0" encoding="windows-1252"?>',
             "<!-- From %s (mobile-broadband-provider-info). -->" % attribute(source), "<providers>"]
    count = 0
    for ids, name, apn, login, password in entries(root):
        fields = ['ID="%s"' % " ".join(ids), 'APN="%s"' % attribute(apn)]
        if login:
            fields.append('Login="%s"' % attribute(login))
        if password:
            fields.append('Password="%s"' % attribute(password))
        fields.append('Name="%s"' % attribute(name))
        lines.append("  <provider %s/>" % " ".join(fields))
        count += 1
    lines.append("</providers>")
    text = "\n".join(lines) + "\n"
    partial = out + ".partial"
    with open(partial, "wb") as f:
        f.write(text.encode("cp1252", "xmlcharrefreplace"))
    import os
    os.replace(partial, out)
    sys.stderr.write("providers_from_mbpi: %d access points written to %s\n" % (count, out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
