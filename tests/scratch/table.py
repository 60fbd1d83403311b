#!/usr/bin/env python3
# table.py RUN.tsv [OLDER.tsv TAG] : the table of requests, in markdown, from the lines of run-cells.sh.
# A cell is "requests/new connections/CPU s, whole": "3.2" seconds after honest, "in 18.6" seconds
# into the bad minute while the fault still held, "**never**" not in the 130 s after honest; then
# what the host heard where it is not the usual, what the engine held where it was not whole, and
# the pages kept in the disk cache. Cells from OLDER.tsv carry TAG.
import sys
rows = {}
older = sys.argv[2] if len(sys.argv) > 2 else None
tag = sys.argv[3] if len(sys.argv) > 3 else 'older'
files = ([(older, True)] if older else []) + [(sys.argv[1], False)]
for name, isOlder in files:
    for line in open(name):
        f = line.rstrip('\n').split('\t')
        if len(f) >= 2 and 'FAILED' in line:
            rows[tuple(f[0].split(' '))] = {'failed': f[1], 'older': isOlder}
            continue
        if len(f) < 4:
            continue
        d = {'view': f[0], 'kind': f[1], 'fault': f[2], 'older': isOlder}
        d['req'] = dict(kv.split('=') for kv in f[3].split()[1:])
        for x in f[4:]:
            if '=' in x:
                k, v = x.split('=', 1)
                d[k] = v
        rows[(f[0], f[1], f[2])] = d

kinds = [('the map\'s view document', 'map', 'view'),
         ('the panorama\'s view document', 'panoview', 'view'),
         ('layer documents', None, 'from the bundle'),
         ('styles (the town, 4 layers)', 'map', 'styles'),
         ('icon sheets (in the label style)', 'map', 'iconsheet'),
         ('fonts (a label layer\'s)', 'font', 'fonts'),
         ('vector tiles (base, footprints)', 'map', 'vector'),
         ('raster tiles', 'raster', 'raster'),
         ('meshes (1 tile)', 'meshes', 'things'),
         ('models (1 tile)', 'models', 'things'),
         ('label documents', 'map', 'labels'),
         ('building tiles (tilted 50)', 'tilted', 'buildings'),
         ('panorama search', 'panorama', 'search'),
         ('panorama info', 'panorama', 'info'),
         ('panorama pictures (32)', 'panorama', 'tiles'),
         ('previews', 'panorama', 'preview'),
         ('masks (16)', 'panorama', 'masks'),
         ('depth maps', 'panorama', 'depth')]
usual = {'panorama': '(0,0)(2,0)(2,4)', 'panoview': 'changed (0,0)(2,0)(2,4)'}
failedFirst = {'panorama': '(0,3)(0,0)(2,0)(2,4)', 'panoview': 'failed changed (0,0)(2,0)(2,4)'}
failedOnly = {'panorama': '(0,1)', 'panoview': 'failed'}
partNames = ['panorama', 'depth map', 'preview', 'tiles', 'masks']


def heardOf(d):
    """F: the host heard the failure once, then the view; f: the failure once, and nothing since."""
    h, v = d.get('heard', '').strip(), d['view']
    if h == usual.get(v, 'changed'):
        return ''
    if h == failedFirst.get(v, 'failed changed'):
        return ' F'
    if h == failedOnly.get(v, 'failed'):
        return ' f'
    return ' heard ' + h


def heldOf(d):
    """What the engine held that the honest run held and this did not."""
    held = d.get('held', '').split(' honest=')[0].strip('[]').split()
    honest = d.get('held', '').split(' honest=')[-1].strip('[]').split() if ' honest=' in d.get('held', '') else []
    if not honest:
        return ''
    if d['view'] not in ('panorama', 'panoview'):
        return ' held no ' + ' '.join(honest) if not held else ''
    if not held or held[0] in ('no', '0'):
        return ' held no panorama'
    lacking = ['no depth map' if n == 'depth map' else n + ' ' + a
               for n, a, b in zip(partNames, held, honest) if a != b]
    return (' held ' + ', '.join(lacking)) if lacking else ''


def w(d):
    x = float(d['whole'])
    if float(d.get('wholeInBad', -1)) >= 0:
        return 'in %.1f' % float(d['wholeInBad'])
    if x < 0:
        return '**never**'
    return '%.1f' % x


def cell(d, kind, label=''):
    if d is None:
        return label + 'not measured'
    if 'failed' in d:
        return label + 'harness failed'
    r = d['req'].get(kind, '?')
    s = '%s%s/%s/%.1f %s' % (label, r, d['conn'], float(d['cpuCase']), w(d))
    s += heardOf(d)
    if float(d['whole']) < 0 and float(d.get('wholeInBad', -1)) < 0:
        s += heldOf(d)
    if d.get('pagesInCache', '0') != '0':
        s += ' **%s pages cached**' % d['pagesInCache']
    if d.get('older'):
        s += ' ' + tag
    return s


heads = ['503', '429: none; 5; 120', 'reset', 'GOAWAY: graceful; closing', 'time-out',
         'cut at 10 B', 'no listener 30 s', 'unreadable 2xx: short page; HTML; empty; two pages',
         'refused stream']
print('| kind | ' + ' | '.join(heads) + ' |')
print('|' + ' --- |' * (len(heads) + 1))
for name, view, kind in kinds:
    if view is None:
        print('| %s | %s |' % (name, ' | '.join(['—'] * len(heads))))
        continue
    out = []
    for f in ['503', '429', 'reset', 'goaway', 'timeout', 'cut', 'nolistener', 'page', 'refuse']:
        if f == '429':
            out.append('; '.join(cell(rows.get((view, kind, x)), kind)
                                 for x in ['429', '429-5', '429-120']))
        elif f == 'goaway':
            out.append('; '.join(cell(rows.get((view, 'all', x)), kind)
                                 for x in ['goaway', 'goaway-close']))
        elif f == 'page':
            parts = []
            for x in ['page', 'html', 'empty', 'page2']:
                d = rows.get((view, kind, x))
                if x == 'html' and d is None and view == 'map' and kind == 'view':
                    d = rows.get(('models', 'view', 'html'))
                    parts.append(cell(d, kind, 'one-layer view: '))
                    continue
                parts.append(cell(d, kind))
            out.append('; '.join(parts))
        elif f == 'nolistener':
            out.append(cell(rows.get((view, 'all', f)), kind))
        else:
            out.append(cell(rows.get((view, kind, f)), kind))
    print('| %s | %s |' % (name, ' | '.join(out)))
