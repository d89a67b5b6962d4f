#!/usr/bin/env bash
# The viewer's tour: every command of its menus in both languages (the rows of
# frame_tour.sh and its own: the Axis toggle; it has no Save and no Tools).
# Arguments: program, run folder, sample file, work folder.
frame_rows_axis="
View>Visible_Objects>Axis | Ver>Objetos_visibles>Ejes | S:checked
View>Visible_Objects>Axis | Ver>Objetos_visibles>Ejes | S:unchecked
"
main_title="Lumora 2014"
source "$(dirname "$0")/../support/frame_tour.sh"
frame_tour_run
