// Colour refresh: the stored colour names resolved through the current
// colour scheme.
#include "plugin/player_row_plugin.h"

// The scheme reader is not part of the module yet: no name resolves, and the
// stored colour values stay.
int PlayerRowPlugin::RefreshColors() {
    return 0;
}
