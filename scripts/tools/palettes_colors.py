#!/usr/bin/python3
"""Writes src/velmora/ui/stylesheet/mplresource/palettes_colors.{h,cpp}.

The categorical palettes are listed below as data. The eight Glasbey sets are given by
their first twelve colours; this script continues each to 256 maximally distinct
colours by Glasbey's greedy method: among the colours of a 32-level RGB grid that
satisfy the set's constraints (lightness range, hue range), repeatedly take the one
farthest in CIELAB from all colours chosen so far (and from the set's hidden seeds,
such as white, which are never output). Deterministic; run with Debian's python3:

    /usr/bin/python3 scripts/tools/palettes_colors.py
"""
import os
import numpy as np

PALETTES = """
npg 10 #E64B35 #4DBBD5 #00A087 #3C5488 #F39B7F #8491B4 #91D1C2 #DC0000 #7E6148 #B09C85
aaas 10 #3B4992 #EE0000 #008B45 #631879 #008280 #BB0021 #5F559B #A20056 #808180 #1B1919
nejm 8 #BC3C29 #0072B5 #E18727 #20854E #7876B1 #6F99AD #FFDC91 #EE4C97
lancet 9 #00468B #ED0000 #42B540 #0099B4 #925E9F #FDAF91 #AD002A #ADB6B6 #1B1919
jama 7 #374E55 #DF8F44 #00A1D5 #B24745 #79AF97 #6A6599 #80796B
jco 10 #0073C2 #EFC000 #868686 #CD534C #7AA6DC #003C67 #8F7700 #3B3B3B #A73030 #4A6990
ucscgb 26 #FF0000 #FF9900 #FFCC00 #00FF00 #6699FF #CC33FF #99991E #999999 #FF00CC #CC0000 #FFCCCC #FFFF00 #CCFF00 #558000 #0000CC #99CCFF #00FFFF #CCFFFF #9900CC #CC99FF #996600 #666600 #666666 #CCCCCC #79CC3D #CCCC99
d3_10 10 #1F77B4 #FF7F0E #2CA02C #D62728 #9467BD #8C564B #E377C2 #7F7F7F #BCBD22 #17BECF
d3_20 20 #1F77B4 #FF7F0E #2CA02C #D62728 #9467BD #8C564B #E377C2 #7F7F7F #BCBD22 #17BECF #AEC7E8 #FFBB78 #98DF8A #FF9896 #C5B0D5 #C49C94 #F7B6D2 #C7C7C7 #DBDB8D #9EDAE5
d3_20b 20 #393B79 #637939 #8C6D31 #843C39 #7B4173 #5254A3 #8CA252 #BD9E39 #AD494A #A55194 #6B6ECF #B5CF6B #E7BA52 #D6616B #CE6DBD #9C9EDE #CEDB9C #E7CB94 #E7969C #DE9ED6
d3_20c 20 #3182BD #E6550D #31A354 #756BB1 #636363 #6BAED6 #FD8D3C #74C476 #9E9AC8 #969696 #9ECAE1 #FDAE6B #A1D99B #BCBDDC #BDBDBD #C6DBEF #FDD0A2 #C7E9C0 #DADAEB #D9D9D9
locuszoom 7 #D43F3A #EEA236 #5CB85C #46B8DA #357EBD #9632B8 #B8B8B8
igv 51 #5050FF #CE3D32 #749B58 #F0E685 #466983 #BA6338 #5DB1DD #802268 #6BD76B #D595A7 #924822 #837B8D #C75127 #D58F5C #7A65A5 #E4AF69 #3B1B53 #CDDEB7 #612A79 #AE1F63 #E7C76F #5A655E #CC9900 #99CC00 #A9A9A9 #CC9900 #99CC00 #33CC00 #00CC33 #00CC99 #0099CC #0A47FF #4775FF #FFC20A #FFD147 #990033 #991A00 #996600 #809900 #339900 #00991A #009966 #008099 #003399 #1A0099 #660099 #990080 #D60047 #FF1463 #00D68F #14FFB1
igv_alternating 2 #5773CC #FFB900
cosmic_hallmarks_dark 10 #171717 #7D0226 #300049 #165459 #3F2327 #0B1948 #E71012 #555555 #193006 #A8450C
cosmic_hallmarks_light 10 #2E2A2B #CF4E9C #8C57A2 #358DB9 #82581F #2F509E #E5614C #97A1A7 #3DA873 #DC9445
cosmic_signature_substitutions 6 #5ABCEB #050708 #D33C32 #CBCACB #ABCD72 #E7C9C6
uchicago 9 #800000 #767676 #FFA319 #8A9045 #155F83 #C16622 #8F3931 #58593F #350E20
uchicago_light 9 #800000 #D6D6CE #FFB547 #ADB17D #5B8FA8 #D49464 #B1746F #8A8B79 #725663
uchicago_dark 9 #800000 #767676 #CC8214 #616530 #0F425C #9A5324 #642822 #3E3E23 #350E20
startrek 7 #CC0C00 #5C88DA #84BD00 #FFCD00 #7C878E #00B5E2 #00AF66
tron 7 #FF410D #6EE2FF #F7C530 #95CC5E #D0DFE6 #F79D1E #748AA6
futurama 12 #FF6F00 #C71000 #008EA0 #8A4198 #5A9599 #FF6348 #84D7E1 #FF95A8 #3D3B25 #ADE2D0 #1A5354 #3F4041
rickandmorty 12 #FAFD7C #82491E #24325F #B7E4F9 #FB6467 #526E2D #E762D7 #E89242 #FAE48B #A6EEE6 #917C5D #69C8EC
simpsons 16 #FED439 #709AE1 #8A9197 #D2AF81 #FD7446 #D5E4A2 #197EC0 #F05C3B #46732E #71D0F5 #370335 #075149 #C80813 #91331F #1A9993 #FD8CC1
economist 10 #6794a7 #014d64 #7ad2f6 #01a2d9 #7bc0c1 #00887d #91D1C2FF #DC0000 #7E6148 #B09C85
economist_alternative 8 #91b8bd #acc8d4 #9ae5de #d4dddd #244747 #336666 #8abbd0 #efe8d1
economist_primary 3 #e3120b #fafafa #4a4a4a
starrynight 5 #263C88 #4E74A6 #BDBF78 #BFA524 #2E231F
monalisa 5 #0F0B26 #522421 #8C5A2E #BF8641 #B3B372
scream 5 #4D7186 #284253 #E0542E #F4A720 #EF8C12
lastsupper 5 #3C535E #252D2A #F9D882 #3F422E #261901
afternoon 5 #514264 #527E8E #8D80A7 #989A55 #255C3F
optometrist 5 #415E79 #637771 #E0C797 #B78E5D #684F2C
kanagawa 5 #011640 #2D5873 #7BA696 #BFBA9F #BF9663
kanagawa_alternative 5 #7E9CA7 #C1B9A9 #DED4C5 #07244b #45494D
kiss 5 #593202 #47421D #346C36 #A1700F #F2C641
memory 5 #3698BF #D9D3B4 #D97C2B #A63921 #441D0D
lilies 5 #345573 #6085A6 #4C6F73 #6F8C51 #F2DC6D
antique 12 #855C75 #D9AF6B #AF6458 #736F4C #526A83 #625377 #68855C #9C9C5E #A06177 #8C785D #467378 #7C7C7C
bold 12 #7F3C8D #11A579 #3969AC #F2B701 #E73F74 #80BA5A #E68310 #008695 #CF1C90 #f97b72 #4b4b8f #A5AA99
pastel 12 #66C5CC #F6CF71 #F89C74 #DCB0F2 #87C55F #9EB9F3 #FE88B1 #C9DB74 #8BE0A4 #B497E7 #D3B484 #B3B3B3
prism 12 #5F4690 #1D6996 #38A6A5 #0F8554 #73AF48 #EDAD08 #E17C05 #CC503E #94346E #6F4070 #994E95 #666666
safe 12 #88CCEE #CC6677 #DDCC77 #117733 #332288 #AA4499 #44AA99 #999933 #882255 #661100 #6699CC #888888
vivid 12 #E58606 #5D69B1 #52BCA3 #99C945 #CC61B0 #24796C #DAA51B #2F8AC4 #764E9F #ED645A #CC3A8E #A5AA99
mario 5 #df281d #0058c7 #602c18 #FFFFFF #f0dbb6
luigi 5 #4CBA21 #2F4F81 #FFF702 #FCFDFC #4D0402
yoshi 4 #6FDF5F #FF731A #BD1929 #FBFCFB
isabelle 4 #F9BF13 #FFF68C #FFFBDA #E73836
tomnook 5 #EF902E #8B534C #8B534C #7ACABB #7ACABB
glasbey 256 #d70000 #8c3cff #028800 #00acc7 #98ff00 #ff7fd1 #6c004f #ffa530 #583b00 #005759 #0000dd #00fdcf
glasbey_bw 256 #d70000 #8c3cff #028800 #00acc7 #98ff00 #ff7fd1 #6c004f #ffa530 #00009d #867068 #004942 #4f2a00
glasbey_category10 256 #1f77b4 #ff7f0e #2ca02c #d62728 #9467bd #8c564b #e377c2 #7f7f7f #bcbd22 #17becf #3a0183 #004301
glasbey_cool 256 #0d6aff #09954d #00cae5 #4aff91 #005860 #ada4ff #75728f #4c00be #9bbb9f #95fff2 #428f91 #004520
glasbey_dark 256 #d70000 #8c3cff #028800 #00acc7 #e7a500 #ff7fd1 #6c004f #583b00 #005759 #15e18d #0000dd #a2766a
glasbey_hv 256 #30a2da #fc4f30 #e5ae38 #6d904f #8b8b8b #17becf #9467bd #d62728 #1f77b4 #e377c2 #8c564b #bcbd22
glasbey_light 256 #d70000 #028800 #b600ff #06acc6 #98ff00 #ffa530 #ff8fc8 #79525f #00fecf #b0a5ff #94ad84 #9a6900
glasbey_warm 256 #d70000 #ff62f8 #ac9d00 #740071 #514900 #ff9a89 #91718a #fff170 #d00081 #823a32 #ffc2f4 #ba6c30
bottlerocket1 7 #A42820 #5F5647 #9B110E #3F5151 #4E2A1E #550307 #0C1707
bottlerocket2 5 #FAD510 #CB2314 #273046 #354823 #1E1E1E
rushmore1 5 #E1BD6D #EABE94 #0B775E #35274A #F2300F
rushmore2 5 #E1BD6D #EABE94 #0B775E #35274A #F2300F
royal1 4 #899DA4 #C93312 #FAEFD1 #DC863B
royal2 5 #9A8822 #F5CDB4 #F8AFA8 #FDDDA0 #74A089
rissou 5 #3B9AB2 #78B7C5 #EBCC2A #E1AF00 #F21A00
darjeeling1 5 #FF0000 #00A08A #F2AD00 #F98400 #5BBCD6
darjeeling2 5 #ECCBAE #046C9A #D69C4E #ABDDDE #000000
chevalier 4 #446455 #FDD262 #D3DDDC #C7B19C
fantasticfox 5 #DD8D29 #E2D200 #46ACC8 #E58601 #B40F20
moonrise1 4 #F3DF6C #CEAB07 #D5D5D3 #24281A
moonrise2 4 #798E87 #C27D38 #CCC591 #29211F
moonrise3 5 #85D4E3 #F4B5BD #9C964A #CDC08C #FAD77B
cavalcanti 5 #D8B70A #02401B #A2A475 #81A88D #972D15
grandbudapest1 4 #F1BB7B #FD6467 #5B1A18 #D67236
grandbudapest2 4 #E6A0C4 #C6CDF7 #D8A499 #7294D4
isleofdogs1 6 #9986A5 #79402E #CCBA72 #0F0D0E #D9D0D3 #8D8680
isleofdogs2 5 #EAD3BF #AA9486 #B6854D #39312F #1C1718
"""

# name: (hidden seeds, lightness range, hue ranges in degrees or None, minimum chroma)
GLASBEY = {
    "glasbey": (["#ffffff"], (15, 90), None, 0),
    "glasbey_bw": (["#ffffff", "#000000"], (10, 90), None, 0),
    "glasbey_category10": (["#ffffff"], (15, 90), None, 0),
    "glasbey_cool": (["#ffffff"], (15, 90), [(110, 315)], 10),
    "glasbey_dark": (["#ffffff"], (10, 55), None, 0),
    "glasbey_hv": (["#ffffff"], (15, 90), None, 0),
    "glasbey_light": (["#000000"], (55, 95), None, 0),
    "glasbey_warm": (["#ffffff"], (15, 90), [(325, 360), (0, 105)], 10),
}


def srgb_to_lab(rgb):
    rgb = np.asarray(rgb, dtype=float)
    lin = np.where(rgb <= 0.04045, rgb / 12.92, ((rgb + 0.055) / 1.055) ** 2.4)
    m = np.array([[0.4124564, 0.3575761, 0.1804375],
                  [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = lin @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], axis=-1)


def hex_to_rgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]


def continue_glasbey(seeds, hidden, lrange, hues, minchroma, total=256):
    levels = np.linspace(0, 255, 32).round().astype(int)
    grid = np.array(np.meshgrid(levels, levels, levels, indexing="ij")).reshape(3, -1).T
    lab = srgb_to_lab(grid / 255.0)
    ok = (lab[:, 0] >= lrange[0]) & (lab[:, 0] <= lrange[1])
    chroma = np.hypot(lab[:, 1], lab[:, 2])
    ok &= chroma >= minchroma
    if hues:
        hue = np.degrees(np.arctan2(lab[:, 2], lab[:, 1])) % 360
        ok &= np.any([(hue >= a) & (hue <= b) for a, b in hues], axis=0)
    grid, lab = grid[ok], lab[ok]
    mind = np.full(len(lab), np.inf)
    for h in hidden + seeds:
        mind = np.minimum(mind, np.linalg.norm(lab - srgb_to_lab(hex_to_rgb(h)), axis=1))
    out = list(seeds)
    taken = {s.lower() for s in seeds}
    while len(out) < total:
        i = int(np.argmax(mind))
        c = "#%02x%02x%02x" % tuple(grid[i])
        mind = np.minimum(mind, np.linalg.norm(lab - lab[i], axis=1))
        mind[i] = -1
        if c in taken:
            continue
        taken.add(c)
        out.append(c)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "..", "src", "velmora", "ui", "stylesheet", "mplresource")
    palettes = []
    for line in PALETTES.strip().splitlines():
        name, count, *colors = line.split()
        if name in GLASBEY:
            hidden, lrange, hues, minchroma = GLASBEY[name]
            colors = continue_glasbey(colors, hidden, lrange, hues, minchroma, int(count))
        assert len(colors) == int(count), name
        palettes.append((name, colors))

    with open(os.path.join(target, "palettes_colors.h"), "w") as h:
        h.write("#pragma once\n// Named categorical colour palettes for plotting (generated by\n"
                "// scripts/tools/palettes_colors.py; edit the script, not this file).\n"
                "#include <QStringList>\n\nnamespace velmora::palettes_colors {\n\n")
        for name, _ in palettes:
            h.write("extern const QStringList %s;\n" % name)
        h.write("\n} // namespace velmora::palettes_colors\n")
    with open(os.path.join(target, "palettes_colors.cpp"), "w") as c:
        c.write('// Generated by scripts/tools/palettes_colors.py.\n#include "velmora/ui/stylesheet/mplresource/palettes_colors.h"\n\n'
                "namespace velmora::palettes_colors {\n\n")
        for name, colors in palettes:
            c.write("const QStringList %s{\n" % name)
            for i in range(0, len(colors), 8):
                c.write("    " + " ".join('"%s",' % x for x in colors[i:i + 8]) + "\n")
            c.write("};\n\n")
        c.write("} // namespace velmora::palettes_colors\n")


if __name__ == "__main__":
    main()
