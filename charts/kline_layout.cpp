// The K-line chart's layout and scales.
#include "charts/indicators/indicator.h"

int g_barWidth = 2;
