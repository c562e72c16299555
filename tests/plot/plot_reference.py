#!/usr/bin/env python3
"""Reference values for the figure engine's tests, from matplotlib 3.6 (Agg).

    python3 tests/plot/plot_reference.py [limits|text|layout|labels]

limits: view limits, tick labels and offset texts after autoscaling (axes_test.cpp);
text:   text extents and window extents of texts, boxes and arrows (text_test.cpp);
layout: grid specs, tight_layout parameters, legend boxes, tight output size
        (layout_test.cpp).
labels: axes boxes after tight_layout with axis labels longer than their axes
        (layout_test.cpp).

The tests hold the printed numbers; run this to see where they come from.
"""
import io
import sys

import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
import numpy as np
from matplotlib.backends.backend_agg import RendererAgg
from matplotlib.font_manager import FontProperties


def limits():
    def show(name, ax):
        fig = ax.figure; fig.canvas.draw()
        xl = ax.get_xlim(); yl = ax.get_ylim()
        xt = [t for t in ax.get_xticks() if xl[0]-1e-9 <= t <= xl[1]+1e-9 or xl[1]-1e-9 <= t <= xl[0]+1e-9]
        print(name, 'xlim', repr(xl), 'ylim', repr(yl))
        print('   xticks', [t.get_text() for t in ax.get_xticklabels()], ax.xaxis.get_offset_text().get_text())
        print('   yticks', [t.get_text() for t in ax.get_yticklabels()], ax.yaxis.get_offset_text().get_text())
    fig, ax = plt.subplots(); ax.plot([0, 1, 2, 3], [1, 4, 9, 16]); show('plot', ax)
    fig, ax = plt.subplots(); ax.bar([1, 2, 3], [3, 5, 2]); show('bar', ax)
    fig, ax = plt.subplots(); ax.scatter([0.5, 1.5, 2.2], [10, 20, 15]); show('scatter', ax)
    fig, ax = plt.subplots(); ax.hist([1, 2, 2, 3, 3, 3, 4, 5, 9], bins=5); show('hist', ax)
    fig, ax = plt.subplots(); ax.plot([1, 10, 100, 1000], [1, 2, 3, 4]); ax.set_xscale('log'); show('logx', ax)
    fig, ax = plt.subplots(); ax.plot([1e6, 1e6+5], [1e-5, 3e-5]); show('offset', ax)
    fig, ax = plt.subplots(); ax.plot([0, 10], [0, 1]); ax.axhline(2); show('axhline', ax)
    fig, ax = plt.subplots(); ax.plot([0, 10], [0, 1]); ax.margins(0); show('margins0', ax)
    fig, ax = plt.subplots(); ax.plot([0, 10], [0, 1]); ax.invert_xaxis(); show('inverted', ax)
    fig, ax = plt.subplots(); ax.fill_between([0, 1, 2], [1, 2, 1], 0); show('fillb', ax)
    fig, ax = plt.subplots(); ax.errorbar([1, 2, 3], [2, 3, 1], yerr=[0.5, 0.2, 0.4], capsize=3); show('errorbar', ax)
    fig, ax = plt.subplots(); ax.plot([-100, 100], [-1000, 5]); ax.set_yscale('symlog'); show('symlog', ax)
    fig, ax = plt.subplots(); ax.barh([0, 1], [5, -2]); show('barh', ax)
    fig, ax = plt.subplots(); ax.stem([1, 2, 3], [1, -1, 2]); show('stem', ax)
    fig, ax = plt.subplots(); ax.stackplot([0, 1, 2], [1, 2, 3], [2, 2, 2]); show('stack', ax)
    fig, ax = plt.subplots(); ax.plot([5, 5], [3, 3]); show('single', ax)
    fig, ax = plt.subplots(); ax.plot([0, 1], [0.001, 0.002]); show('small', ax)
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 2]); ax.set_ylim(0, 1.5); ax.plot([0,3],[0,1]); show('limset', ax)
    fig, ax = plt.subplots(); ax.hist(np.arange(100)**0.5, bins='auto'); show('histauto', ax)
    fig, (a1, a2) = plt.subplots(2, 1, sharex=True); a1.plot([0, 1], [0, 1]); a2.plot([0, 5], [0, 1]); show('sharedx', a1)
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1]); t = ax.twinx(); t.plot([0, 2], [0, 100]); show('twin', ax); show('twin2', t)
    fig, ax = plt.subplots(); ax.pie([1, 2, 3]); show('pie', ax)

def text():
    r = RendererAgg(640, 480, 100)
    print('# text extents (w, h, d) at 100 dpi')
    for s, size, weight in [("Current (pA)", 10, 'normal'), ("lp", 10, 'normal'), ("Time (s)", 12, 'normal'), ("1e6", 10, 'normal'),
                            ("Events", 14, 'bold'), ("$\\tau$ (ms)", 10, 'normal'), ("$x^2$", 10, 'normal'), ("$\\Delta I/I_0$", 10, 'normal'),
                            ("$\\frac{a}{b}$", 10, 'normal'), ("$\\sqrt{x}$", 10, 'normal'), ("$10^{-3}$", 10, 'normal'), ("$\\mathdefault{10^{2}}$", 10, 'normal')]:
        fp = FontProperties(size=size, weight=weight)
        print(repr(s), size, weight, [round(v, 3) for v in r.get_text_width_height_descent(s, fp, ismath='$' in s)])
    print('# window extents of texts in a figure')
    fig = plt.figure(figsize=(6.4, 4.8), dpi=100)
    for args in [dict(x=0.5, y=0.5, s='Hello', ha='center', va='center'), dict(x=0.1, y=0.2, s='two\nlines', ha='left', va='bottom'),
                 dict(x=0.5, y=0.5, s='Rotated', rotation=45, ha='center', va='center'), dict(x=0.9, y=0.9, s='anchor', rotation=90, rotation_mode='anchor', ha='right', va='top'),
                 dict(x=0.3, y=0.3, s='Mid', ha='right', va='baseline', fontsize=20)]:
        t = fig.text(**args)
    fig.canvas.draw()
    for t in fig.texts:
        b = t.get_window_extent()
        print(repr(t.get_text()), [round(v, 3) for v in (b.x0, b.y0, b.x1, b.y1)])
    fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
    ax.set_xlim(0, 10); ax.set_ylim(0, 10)
    a = ax.annotate('peak', xy=(5, 5), xytext=(10, 20), textcoords='offset points', arrowprops=dict(arrowstyle='->'))
    t = ax.text(2, 2, 'boxed', bbox=dict(boxstyle='round', fc='w'))
    t2 = ax.text(8, 8, 'sq', bbox=dict())
    fig.canvas.draw()
    print('annot', [round(v,3) for v in a.get_window_extent().extents])
    print('boxed text', [round(v,3) for v in t.get_window_extent().extents], 'patch', [round(v,3) for v in t.get_bbox_patch().get_window_extent().extents])
    print('sq patch', [round(v,3) for v in t2.get_bbox_patch().get_window_extent().extents])
    print('arrow', [round(v,3) for v in a.arrow_patch.get_window_extent().extents])

def layout():
    from PIL import Image

    def pos(ax): return [round(v, 6) for v in ax.get_position().extents]
    fig = plt.figure()
    gs = fig.add_gridspec(2, 3, width_ratios=[1, 2, 1], height_ratios=[2, 1], wspace=0.3)
    a = fig.add_subplot(gs[0, :2]); b = fig.add_subplot(gs[1, 2]); c = fig.add_subplot(gs[:, 2])
    print('gs', pos(a), pos(b), pos(c))
    sub = gs[1, 0].subgridspec(1, 2); d = fig.add_subplot(sub[0, 1]); print('nested', pos(d))
    fig.subplots_adjust(left=0.2, right=0.95); print('adjusted', pos(a))
    # tight layout single
    fig, ax = plt.subplots(); ax.plot([0, 1000], [0, 1]); ax.set_xlabel('Time (s)'); ax.set_ylabel('Current (pA)'); ax.set_title('Title')
    fig.tight_layout(); sp = fig.subplotpars; print('tight1', [round(v, 4) for v in (sp.left, sp.bottom, sp.right, sp.top)])
    fig, axs = plt.subplots(2, 2)
    for ax in axs.flat: ax.plot([0, 1], [0, 1]); ax.set_xlabel('x label'); ax.set_ylabel('y label'); ax.set_title('t')
    fig.suptitle('Super'); fig.tight_layout(); sp = fig.subplotpars
    print('tight22', [round(v, 4) for v in (sp.left, sp.bottom, sp.right, sp.top, sp.wspace, sp.hspace)])
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1]); t = ax.twinx(); t.plot([0, 1], [0, 100]); t.set_ylabel('right'); ax.set_ylabel('left')
    fig.tight_layout(); sp = fig.subplotpars; print('tighttwin', [round(v, 4) for v in (sp.left, sp.bottom, sp.right, sp.top)])
    # legend positions
    for loc in ['upper right', 'upper left', 'lower left', 'lower right', 'right', 'center left', 'center right', 'lower center', 'upper center', 'center']:
        fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1], label='line one'); ax.bar([0.5], [0.3], width=0.2, label='bars'); lg = ax.legend(loc=loc)
        fig.canvas.draw(); print('legend', loc, [round(v, 3) for v in lg.get_window_extent().extents])
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1], label='diag'); lg = ax.legend(); fig.canvas.draw(); print('legend best diag', [round(v, 3) for v in lg.get_window_extent().extents])
    fig, ax = plt.subplots(); ax.plot([0, 1], [1, 0], label='anti'); lg = ax.legend(); fig.canvas.draw(); print('legend best anti', [round(v, 3) for v in lg.get_window_extent().extents])
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1], label='a'); ax.plot([0, 1], [1, 0], label='b'); ax.plot([0,1],[0.5,0.5], label='c'); lg = ax.legend(ncol=2, loc='upper left', title='Legend', fontsize=12); fig.canvas.draw(); print('legend ncol', [round(v, 3) for v in lg.get_window_extent().extents])
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1], label='a'); lg = ax.legend(loc=(0.2, 0.3)); fig.canvas.draw(); print('legend pair', [round(v, 3) for v in lg.get_window_extent().extents])
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1], label='a'); lg = ax.legend(bbox_to_anchor=(1.02, 1), loc='upper left'); fig.canvas.draw(); print('legend outside', [round(v, 3) for v in lg.get_window_extent().extents])
    # bbox tight
    fig, ax = plt.subplots(); ax.plot([0, 1], [0, 1]); ax.set_xlabel('x'); buf = io.BytesIO(); fig.savefig(buf, format='png', bbox_inches='tight'); buf.seek(0); print('tight png', Image.open(buf).size)
    fig.savefig(buf, format='png', dpi=200); buf.seek(0); print('png200', Image.open(buf).size)
    fig2, ax2 = plt.subplots(figsize=(3, 2)); ax2.set_title('A title'); buf = io.BytesIO(); fig2.savefig(buf, format='png', bbox_inches='tight', pad_inches=0.2); buf.seek(0); print('tight2', Image.open(buf).size)

def labels():
    # tight_layout keeps a label's length along its axis out of the layout (matplotlib
    # asks for the boxes "for layout only"): the boxes below show such labels running past
    # the figure's edges, and the two stacked y labels running into each other.
    long_y = 'Ionic current through the pore (pA)'
    long_x = 'Dwell time of the translocation events (ms)'

    def show(name, fig):
        fig.tight_layout(); fig.canvas.draw(); r = fig.canvas.get_renderer()
        print(name, 'figure', list(fig.bbox.extents))
        for i, ax in enumerate(fig.axes):
            print('   axes', i, [round(v, 2) for v in ax.bbox.extents])
            for lab in (ax.xaxis.label, ax.yaxis.label):
                if lab.get_text():
                    print('      label', repr(lab.get_text()), [round(v, 1) for v in lab.get_window_extent(r).extents])

    fig, ax = plt.subplots(figsize=(4, 2), dpi=100); ax.plot([0, 1], [0, 1]); ax.set_xlabel('Time (s)'); ax.set_ylabel(long_y)
    show('long y', fig)
    fig, axs = plt.subplots(1, 3, figsize=(6, 3), dpi=100)
    for a in axs: a.plot([0, 1000], [0, 1]); a.set_xlabel(long_x); a.set_ylabel('Counts')
    show('long x in 1x3', fig)
    fig, axs = plt.subplots(2, 1, figsize=(4, 3), dpi=100)
    for a in axs: a.plot([0, 1], [0, 1]); a.set_ylabel(long_y)
    axs[1].set_xlabel('Time (s)'); show('stacked', fig)
    fig, ax = plt.subplots(figsize=(4, 2), dpi=100); ax.plot([0, 1], [0, 1]); t = ax.twinx(); t.plot([0, 1], [0, 100])
    ax.set_ylabel(long_y); t.set_ylabel('Conductance of the pore (nS)'); ax.set_xlabel('Time (s)'); show('twin', fig)
    fig, ax = plt.subplots(figsize=(4, 3), dpi=100); ax.plot([0, 1], [0, 1]); t = ax.twiny(); t.plot([0, 100], [0, 1])
    t.set_xlabel(long_x + ' ' + long_x); ax.set_xlabel('Time (s)'); show('twin on top', fig)
    fig, ax = plt.subplots(figsize=(4, 2.5), dpi=100); m = ax.pcolormesh(np.arange(12).reshape(3, 4))
    fig.colorbar(m, ax=ax).set_label(long_y); ax.set_ylabel('Row'); ax.set_xlabel('Column'); show('colour bar', fig)

SECTIONS = {'limits': limits, 'text': text, 'layout': layout, 'labels': labels}

if __name__ == '__main__':
    names = sys.argv[1:] or list(SECTIONS)
    for name in names:
        if name not in SECTIONS:
            sys.exit('unknown section %r (choose from %s)' % (name, ', '.join(SECTIONS)))
        print('## %s' % name)
        SECTIONS[name]()
