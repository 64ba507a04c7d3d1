// The one way Windows headers come into our code: lean, Unicode, no min/max macros,
// and none of the macros that would rename our own text routines.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

// commdlg.h maps these to FindTextW/ReplaceTextW, which would rename qv::FindText
// and qv::ReplaceText wherever this header comes first.
#ifdef FindText
#undef FindText
#endif
#ifdef ReplaceText
#undef ReplaceText
#endif
