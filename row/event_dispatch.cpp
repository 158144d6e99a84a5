// The host's events of the row: paints, scheme changes and the three keys
// that command the player.
#include "plugin/player_row_plugin.h"

#include "player/player_control.h"

void PlayerRowPlugin::RequestRepaint() {
    // Without a host the command still goes to the player; there is nobody
    // to repaint for.
    if (Host) Host->InvalidateRow(RowHandle.load(), RowRepaintValue);
}

// Every event answers S_OK, whatever the operations it calls report.
STDMETHODIMP PlayerRowPlugin::HandleEvent(HostEvent* event) {
    if (!event) return E_POINTER;
    switch (event->Kind) {
    case HostEventAction:
        Indicator = IndicatorPlayPause;
        RequestRepaint();
        SendPlayPause();
        StartIndicatorReset();
        break;
    case HostEventKey:
        if (event->KeyCode == HostKeyRight) {
            Indicator = IndicatorNext;
            RequestRepaint();
            SendNextTrack();
            StartIndicatorReset();
        } else if (event->KeyCode == HostKeyLeft) {
            // For this key the repaint is asked for before the state changes.
            RequestRepaint();
            Indicator = IndicatorPrevious;
            SendPreviousTrack();
            StartIndicatorReset();
        }
        break;
    case HostEventPaint: PaintRow(event->Selected, event->Dc, &event->Bounds); break;
    case HostEventSchemeChanged: RefreshColors(); break;
    default: break;
    }
    return S_OK;
}
