#!/usr/bin/env python3
"""Writes the check templates of starter/ (run from the source tree's top folder).

Positions are in millimetres from the top-left corner of a Letter page and follow common
check stock: each check is 8.5 x 3.5 in, the MICR line sits in the bottom 5/8 in of a check
with its fields at their ANSI X9.13 positions from the check's right edge.
"""
from xml.sax.saxutils import quoteattr

PX = 96 / 25.4  # template pixels per millimetre
CHECK_H = 88.9  # 3.5 in
CHECK_W = 215.9
GAP_X = 2  # pixels the engine keeps between a text and its box

FIXED = ["PayDate", "PayName", "PayAmount", "PayMemo", "WrittenAmount", "Name", "NameInfo",
         "BankInfo", "BankCode", "RoutingNumber", "BankAccountNumber", "CheckNumber",
         "PayAddress"]
for k in (2, 3, 4):
    FIXED += [f"PayDate{k}", f"PayName{k}", f"PayAmount{k}", f"PayMemo{k}",
              f"WrittenAmount{k}", f"CheckNumber{k}", f"PayAddress{k}"]


def num(v):
    s = f"{v:.5f}".rstrip("0").rstrip(".")
    return s if s not in ("-0", "") else "0"


def esc(v):
    return quoteattr(v, {"\r": "&#13;", "\n": "&#10;"})


def font_height(pt):
    return str(-round(pt * 96 / 72))


class Page:
    def __init__(self):
        self.items = []

    def memo(self, name, x, y, w, h, text, pt=10, bold=False, halign=None, valign=None,
             frame=0, font="Arial", wrap=True):
        a = [("Name", name), ("Left", num(x * PX)), ("Top", num(y * PX)),
             ("Width", num(w * PX)), ("Height", num(h * PX)),
             ("Font.Charset", "1"), ("Font.Color", "0"), ("Font.Height", font_height(pt)),
             ("Font.Name", font), ("Font.Style", "1" if bold else "0")]
        if frame:
            a.append(("Frame.Typ", str(frame)))
        if halign:
            a.append(("HAlign", halign))
        if valign:
            a.append(("VAlign", valign))
        if not wrap:
            a.append(("WordWrap", "False"))
        a += [("ParentFont", "False"), ("Text", text)]
        self.items.append(("TfrxMemoView", a))

    def line(self, name, x, y, w, width=1):
        self.items.append(("TfrxLineView", [
            ("Name", name), ("Left", num(x * PX)), ("Top", num(y * PX)), ("Width", num(w * PX)),
            ("Height", "0"), ("Color", "0"), ("Frame.Typ", "4"), ("Frame.Width", num(width))]))


def check(p, top, k, stub_fields=False):
    """One check whose top edge is `top` mm down the page; k = 1..4 picks the variables."""
    s = "" if k == 1 else str(k)
    n = "" if k == 1 else str(k)
    y = lambda v: top + v
    p.memo(f"Name{n}", 10, y(6), 80, 6, "[Name]", 11, bold=True, wrap=False)
    p.memo(f"NameInfo{n}", 10, y(12), 80, 16, "[NameInfo]", 8)
    p.memo(f"BankInfo{n}", 95, y(6), 60, 16, "[BankInfo]", 8, halign="haCenter")
    p.memo(f"CheckNumber{n}", 165, y(5), 43, 7, f"[CheckNumber{s}]", 12, bold=True,
           halign="haRight")
    p.memo(f"BankCode{n}", 165, y(12), 43, 5, "[BankCode]", 7, halign="haRight")
    p.memo(f"DateLabel{n}", 138, y(22), 13, 6, "Date", 8, halign="haRight", valign="vaBottom")
    p.memo(f"PayDate{n}", 152, y(22), 56, 6, f"[PayDate{s}]", 10, frame=8, valign="vaBottom")
    p.memo(f"PayToLabel{n}", 10, y(32), 24, 9, "Pay to the\r\nOrder of", 7,
           valign="vaBottom")
    p.memo(f"PayName{n}", 35, y(34), 120, 7, f"[PayName{s}]", 11, frame=8, valign="vaBottom",
           wrap=False)
    p.memo(f"DollarSign{n}", 158, y(34), 6, 7, "$", 11, bold=True, valign="vaCenter")
    p.memo(f"PayAmount{n}", 165, y(33.5), 43, 8, f"[PayAmount{s}]", 11, bold=True,
           halign="haRight", valign="vaCenter", frame=15, wrap=False)
    # The amount in words sits on its line and wraps onto a second line above it: the longest
    # amount the program writes in words (twelve dollar digits, about 150 characters) takes
    # two lines of this box, "and xx/100" included.
    p.memo(f"WrittenAmount{n}", 10, y(41.6), 170, 9.4, f"[WrittenAmount{s}]", 9, frame=8,
           valign="vaBottom")
    p.memo(f"DollarsLabel{n}", 181, y(44), 27, 7, "Dollars", 9, valign="vaBottom")
    # The address (three lines) and the memo (two lines, sitting on the memo line) share the
    # space between the written amount and the MICR band without overlapping.
    p.memo(f"PayAddress{n}", 22, y(51.2), 90, 10.8, f"[PayAddress{s}]", 8)
    p.memo(f"MemoLabel{n}", 10, y(64), 12, 6, "Memo", 8, valign="vaBottom")
    p.memo(f"PayMemo{n}", 23, y(62), 82, 8, f"[PayMemo{s}]", 9, frame=8, valign="vaBottom",
           wrap=False)
    p.line(f"SignatureLine{n}", 120, y(69), 88)
    p.memo(f"SignatureLabel{n}", 120, y(69.3), 88, 3.5, "Authorized Signature", 6,
           halign="haCenter")
    # MICR line in the bottom 5/8 in band (73.0 to 88.9 mm of the check), each field ending at
    # its ANSI X9.13 position: positions are counted from the check's right edge, 8 to the inch,
    # position 1's right edge 5/16 in from that edge. The auxiliary on-us field (the check
    # number) ends left of position 44, the transit field (the routing number between two
    # transit symbols) fills positions 43 to 33 and the on-us field (the account number) ends
    # with the on-us symbol at position 14. The letters C and A are the on-us and transit
    # symbols of E-13B MICR fonts. Bank readers look for the fields at these positions.
    micr = dict(pt=12, font="MICR E13B", valign="vaBottom", wrap=False, halign="haRight")
    micr_field(p, f"MicrCheckNumber{n}", 45, 10, y(78.5), f"C[CheckNumber{s}]C", micr)
    micr_field(p, f"MicrRoutingNumber{n}", 33, 11, y(78.5), "A[RoutingNumber]A", micr)
    # The on-us box holds positions 14 to 31 (an account number of up to 17 digits), so that
    # it stays clear of the transit field's box.
    micr_field(p, f"MicrAccountNumber{n}", 14, 18, y(78.5), "[BankAccountNumber]C", micr)


def micr_position_right_mm(position):
    """The right edge of an X9.13 MICR position, in mm from the check's left edge."""
    return CHECK_W - 25.4 * (5 / 16 + (position - 1) / 8)


def micr_field(p, name, last_position, positions, top, text, micr):
    """A right-aligned MICR text whose last character fills `last_position`.

    The engine sets a text 2 pixels (GapX) inside its box, so the box's right edge lies that
    far right of the position's edge. The box holds `positions` characters (8 to the inch) and
    1.5 mm more on the left, so that the longest field is never clipped.
    """
    right = micr_position_right_mm(last_position) + GAP_X / PX
    width = positions * 25.4 / 8 + 1.5
    p.memo(name, right - width, top, width, 6, text, **micr)


def stub(p, top, k):
    """A voucher stub below a check on top, for the payer's records."""
    n = f"Stub{k}"
    p.memo(f"{n}Title", 10, top + 8, 100, 6, "[Name]", 10, bold=True, wrap=False)
    p.memo(f"{n}CheckNumber", 150, top + 8, 58, 6, "Check No. [CheckNumber]", 10, bold=True,
           halign="haRight", wrap=False)
    p.memo(f"{n}Date", 10, top + 18, 60, 6, "Date: [PayDate]", 9, wrap=False)
    p.memo(f"{n}PayName", 10, top + 26, 130, 6, "Paid to: [PayName]", 9, wrap=False)
    p.memo(f"{n}Amount", 150, top + 26, 58, 6, "Amount: [PayAmount]", 9, halign="haRight",
           wrap=False)
    p.memo(f"{n}Memo", 10, top + 34, 198, 12, "Memo: [PayMemo]", 9)
    p.line(f"{n}Rule", 10, top + 4, 198, 0.5)


def write(path, title, page):
    out = ['<?xml version="1.0" encoding="utf-8" standalone="no"?>',
           f'<TfrxReport Version="6.9.3" DotMatrixReport="False" IniFile="\\Software\\Ledgerwick"'
           f' PreviewOptions.Buttons="4095" PreviewOptions.Zoom="1" PrintOptions.Printer="Default"'
           f' PrintOptions.PrintOnSheet="0" ReportOptions.Name={quoteattr(title)}'
           f' ScriptLanguage="PascalScript">',
           '<Variables>', '<item Name=" Ledgerwick"/>']
    out += [f'<item Name="{v}" Value="1"/>' for v in FIXED]
    out += ['</Variables>',
            '<TfrxDataPage Name="Data" Height="1000" Width="1000"/>',
            '<TfrxReportPage Name="Page1" PaperWidth="215.9" PaperHeight="279.4" PaperSize="1"'
            ' LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0" Frame.Typ="0"'
            ' MirrorMode="[]">',
            f'<TfrxMasterData Name="MasterData1" FillType="ftBrush" Frame.Typ="0"'
            f' Height="{num(279.4 * PX - 4)}" Left="0" Top="0" Width="{num(CHECK_W * PX)}"'
            f' RowCount="1">']
    for cls, attrs in page.items:
        a = " ".join(f"{k}={esc(v)}" for k, v in attrs)
        out.append(f"<{cls} {a}/>")
    out += ['</TfrxMasterData>', '</TfrxReportPage>', '</TfrxReport>', '']
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(out))


def one_check(title, path):
    p = Page()
    check(p, 0, 1)
    stub(p, CHECK_H, 1)
    stub(p, 2 * CHECK_H, 2)
    write(path, title, p)


def three_checks(title, path):
    p = Page()
    for k in (1, 2, 3):
        check(p, (k - 1) * CHECK_H, k)
    write(path, title, p)


one_check("Single Check", "starter/Single Check.fr3")
three_checks("Three Blank Checks", "starter/Three Blank Checks.fr3")
one_check("Batch One Check", "starter/Batch One Check.fr3")
three_checks("Batch Three Checks", "starter/Batch Three Checks.fr3")
