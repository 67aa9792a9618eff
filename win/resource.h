// Resource ids of the Windows program. Plain macros, read by the resource
// compiler as well as by C++. The control ids of the calculator form are in
// core/field_ids.h.
#ifndef DRAVELIN_WIN_RESOURCE_H
#define DRAVELIN_WIN_RESOURCE_H

#define IDD_ABOUT 100      /* the About box */
#define IDS_ABOUT_MENU 101 /* "&About Dravelin...", the system-menu item */
#define IDD_CALCULATOR 102 /* the calculator window */
#define IDI_APP 128        /* the application icon group */

/* System-menu command of the About item. The system keeps the low four bits
   of a system command for itself: compare (command & 0xFFF0). */
#define IDM_ABOUT 0x0010

#endif /* DRAVELIN_WIN_RESOURCE_H */
