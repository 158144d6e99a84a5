// Colour refresh: the stored colour names resolved again through the scheme
// that is current now, after a scheme change or a restored record. The
// highlight has no stored name and stays; a name that the scheme lacks, or
// an empty one, leaves its colour as it was.
#include "plugin/player_row_plugin.h"

#include "scheme/color_scheme.h"

int PlayerRowPlugin::RefreshColors() {
    ColorScheme scheme;
    scheme.LookupColor(Settings.BorderColorName, Settings.BorderColor);
    scheme.LookupColor(Settings.SelectedTextColorName, Settings.SelectedTextColor);
    scheme.LookupColor(Settings.NormalTextColorName, Settings.NormalTextColor);
    scheme.LookupColor(Settings.BackgroundTextColorName, Settings.BackgroundTextColor);
    return 0;
}
