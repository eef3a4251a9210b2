/*
 * Builds the options on first use; callers share and may change them.
 */
#include "LaunchOptions.h"

LaunchOptions& launchOptions() {
    static LaunchOptions options;
    return options;
}
