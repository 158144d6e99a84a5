// Reading the row's configuration from the host's layout nodes.
#include "plugin/player_row_plugin.h"

STDMETHODIMP PlayerRowPlugin::InitFromLayout(HROW row, IXMLDOMNode* layoutNode, IXMLDOMNode* rowNode) {
    return S_OK;
}
