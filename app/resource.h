// resource.h -- numbers of the program's resources and of the control dialog's items
//
// Plain #defines only, so that the resource compiler and the C++ code read the same file.
#pragma once

#define IDD_CONTROLS 101    // dialog template of the control dialog
#define IDI_CINDERWICK 104  // icon group of the main window

// Items of the control dialog; -1 (IDC_STATIC) marks the items that are never addressed.
#define IDC_STATIC (-1)
#define IDC_RESOLUTION 1000     // drop-down list of resolutionTable's labels
#define IDC_FULLSCREEN 1001     // check box "Full-Screen?  (F12)", also moved by F12
#define IDC_COLOR_SCHEME 1002   // drop-down list of the colour scheme names
#define IDC_GRAVITY 1003        // check box "Gravity"
#define IDC_FOLLOW_LEADER 1004  // check box "Follow the Leader"
#define IDC_MULTI_LEADERS 1005  // check box "Multiple Leaders"
#define IDC_PERLIN_FIRE 1006    // check box "Perlin Fire"
#define IDC_PARTICLES 1007      // digits-only edit field of the particle count
#define IDC_AUTHOR 1008         // credit button: the author's e-mail address
#define IDC_MAKER 1009          // credit button: the maker's web page
#define IDC_RANDOM_EVENTS 1011  // check box "Rand Events"
