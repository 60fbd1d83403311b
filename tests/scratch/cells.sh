#!/bin/bash
# Prints every cell of the table of requests, one a line: "view kind fault".
views="map raster meshes models font panorama"
for v in $views; do echo "$v all goaway"; done
for v in $views; do echo "$v all goaway-close"; done
faults="503 429 429-5 429-120 reset timeout cut page page2 html empty refuse"
for f in $faults; do echo "raster raster $f"; echo "meshes things $f"; done
for v in $views; do echo "$v all nolistener"; done
for k in view styles vector labels; do for f in $faults; do [ "$k$f" = viewhtml ] || echo "map $k $f"; done; done
for f in $faults; do echo "models things $f"; echo "font fonts $f"; done
for k in search info tiles preview masks depth; do for f in $faults; do echo "panorama $k $f"; done; done
for f in $faults; do echo "tilted buildings $f"; done
echo "tilted all goaway"; echo "tilted all goaway-close"; echo "tilted all nolistener"
for f in $faults; do echo "panoview view $f"; echo "map iconsheet $f"; done
echo "panoview all goaway"; echo "panoview all goaway-close"; echo "panoview all nolistener"
echo "models view html"
