// Messages that the window peer of the cross-process tests answers.
#pragma once

#include <windows.h>

const UINT PeerEcho = WM_USER + 1;
const UINT PeerCallBack = WM_USER + 2;
const UINT PeerHang = WM_USER + 3;
const UINT PeerRename = WM_USER + 4;
const UINT PeerDestroy = WM_USER + 5;
const UINT PeerReport = WM_USER + 6;
