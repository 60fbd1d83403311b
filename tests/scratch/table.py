#!/usr/bin/env python3
# table.py RUN.tsv [OLDER.tsv TAG] : the table of requests, in markdown, from the lines of run-cells.sh
import sys, re
rows = {}
older = sys.argv[2] if len(sys.argv) > 2 else None
tag = sys.argv[3] if len(sys.argv) > 3 else 'older'
files = ([(older, True)] if older else []) + [(sys.argv[1], False)]
for name, isOlder in files:
  for line in open(name):
    f = line.rstrip('\n').split('\t')
    if len(f) < 4 or 'FAILED' in line:
        if len(f) >= 2 and 'FAILED' in line: rows[tuple(f[0].split(' '))] = {'failed': f[1]}
        continue
    d = {'view': f[0], 'kind': f[1], 'fault': f[2], 'older': isOlder}
    d['req'] = dict(kv.split('=') for kv in f[3].split()[1:])
    for x in f[4:]:
        if '=' in x:
            k, v = x.split('=', 1); d[k] = v
    rows[(f[0], f[1], f[2])] = d
kinds = [('the view document (map)', 'map', 'view'), ('styles (the town, 4 layers)', 'map', 'styles'),
         ('fonts (a label layer that names a downloaded font)', 'font', 'fonts'),
         ('vector tiles (the town\'s base and footprints)', 'map', 'vector'),
         ('raster tiles (the raster view)', 'raster', 'raster'),
         ('meshes (a raster-mesh layer, 1 tile at the centre)', 'meshes', 'things'),
         ('models (a model layer, 1 tile at the centre)', 'models', 'things'),
         ('label documents (the town\'s landcover_label)', 'map', 'labels'),
         ('building tiles (the town tilted 50 degrees)', 'tilted', 'buildings'),
         ('panorama search (by place)', 'panorama', 'search'), ('panorama info answer', 'panorama', 'info'),
         ('panorama pictures (its 32 tiles)', 'panorama', 'tiles'), ('previews', 'panorama', 'preview'),
         ('masks (16)', 'panorama', 'masks'), ('depth maps', 'panorama', 'depth')]
def w(d):
    if d.get('whole') is None: return '?'
    x = float(d['whole'])
    if x < 0: return '**never in 130 s**'
    if float(d.get('wholeInBad', -1)) >= 0: return 'whole %.1f s into the bad minute' % float(d['wholeInBad'])
    return 'whole %.1f s' % x
def cell(d, kind, withConn=True, label=''):
    if d is None: return 'not measured'
    if 'failed' in d: return 'harness failed (%s)' % d['failed']
    r = d['req'].get(kind, '?')
    s = '%s%s req, %s conn, %.2f s CPU, %s' % (label, r, d['conn'], float(d['cpuCase']), w(d))
    h = d.get('heard', '').strip()
    if d['view'] == 'panorama' and h != '(0,0)(2,0)(2,4)': s += ', heard %s' % h
    if d['view'] != 'panorama' and h != 'changed': s += ', heard %s' % h
    if d['view'] == 'panorama' and float(d['whole']) < 0: s += ', held %s' % d.get('held', '').split(' honest')[0].strip('[]')
    if d.get('pagesInCache', '0') != '0': s += ', **%s pages in the disk cache**' % d['pagesInCache']
    if d.get('older'): s += ' (%s)' % tag
    return s
faults = ['503', '429', 'reset', 'goaway', 'timeout', 'cut', 'nolistener', 'page', 'refuse']
print('| kind | ' + ' | '.join(['5xx (503)', '429 (none; 5; 120)', 'reset', 'GOAWAY (graceful; closing)', 'time-out (held)', 'cut (10 bytes)', 'no listener (30 s)', 'unreadable 2xx', 'refused stream']) + ' |')
print('|' + ' --- |' * 10)
for name, view, kind in kinds:
    out = []
    for f in faults:
        if f == '429':
            out.append('; '.join(cell(rows.get((view, kind, x)), kind, label=l) for x, l in [('429', ''), ('429-5', '`5`: '), ('429-120', '`120`: ')]))
        elif f == 'goaway':
            out.append('; '.join(cell(rows.get((view, 'all', x)), kind, label=l) for x, l in [('goaway', ''), ('goaway-close', 'closing: ')]))
        elif f == 'page':
            out.append('; '.join(cell(rows.get((view, kind, x)), kind, label=l) for x, l in [('page', 'short page: '), ('html', 'HTML page: '), ('empty', 'empty: '), ('page2', 'two short pages: ')]))
        elif f == 'nolistener':
            out.append(cell(rows.get((view, 'all', f)), kind))
        else:
            out.append(cell(rows.get((view, kind, f)), kind))
    print('| %s | %s |' % (name, ' | '.join(out)))
