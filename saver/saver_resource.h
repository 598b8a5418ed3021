// saver_resource.h -- numbers of the Windows screensaver's resources and its settings dialog's items
//
// Plain #defines only, so that the resource compiler and the C++ code read the same file.
#pragma once

#define IDI_SAVER 104           // the icon, the program's own
#define IDD_SAVER_SETTINGS 201  // dialog template of the settings dialog

#define IDC_SAVER_SCHEME 2000      // drop-down list of the colour schemes
#define IDC_SAVER_RESOLUTION 2001  // drop-down list: from the screen, then resolutionTable
#define IDC_SAVER_PARTICLES 2002   // digits-only edit field of the particle count
#define IDC_SAVER_SWITCH 2010      // the check boxes, in the order of saverSwitches
