// Resource identifiers of the module, shared by the resource script and the code.
#pragma once

// Names of the layout attributes that the row reads.
#define IDS_ATTR_FONT_FACE 6
#define IDS_ATTR_FONT_SIZE 7
#define IDS_ATTR_FONT_STYLE 8
#define IDS_ATTR_FONT_WEIGHT 9
#define IDS_ATTR_PADDING_LEFT 10
#define IDS_ATTR_FGCOLOR 15
#define IDS_ATTR_BORDER_COLOR 16
#define IDS_ATTR_BORDER_WIDTH 17
#define IDS_ELEM_FORMAT 18
#define IDS_ATTR_PADDING_TOP 19
#define IDS_ATTR_BGCOLOR 20

// The row's icon: 16 x 16, 8 bits per pixel, magenta is transparent.
#define IDB_ROW_ICON 101
