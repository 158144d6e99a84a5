// The host's events of the row.
#include "plugin/player_row_plugin.h"

STDMETHODIMP PlayerRowPlugin::HandleEvent(HostEvent* event) {
    return S_OK;
}
