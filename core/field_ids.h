// Control ids of the calculator form. Plain macros, so that the resource
// compiler can read this header as well as C++.
//
// The ids are contiguous: the radios 1000 to 1002 hold the positions of the
// mode group, and the fields 1003 to 1016 hold the fourteen values of the
// record in declaration order, so code indexes tables by (id - 1003).
#ifndef DRAVELIN_CORE_FIELD_IDS_H
#define DRAVELIN_CORE_FIELD_IDS_H

#define IDC_MODE_SIZE 1000
#define IDC_MODE_TIME 1001
#define IDC_MODE_BITRATE 1002
#define IDC_BITRATE 1003
#define IDC_DAYS 1004
#define IDC_HOURS 1005
#define IDC_MINUTES 1006
#define IDC_SIZE_GB 1007
#define IDC_SIZE_MB 1008
#define IDC_CHANNELS 1009
#define IDC_HDD_160G 1010
#define IDC_HDD_250G 1011
#define IDC_HDD_320G 1012
#define IDC_HDD_400G 1013
#define IDC_HDD_500G 1014
#define IDC_HDD_750G 1015
#define IDC_HDD_1000G 1016

#endif  // DRAVELIN_CORE_FIELD_IDS_H
