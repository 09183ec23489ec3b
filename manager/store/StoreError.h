#pragma once

// The store's failures are the error type both programs share.
#include "shared/sql/StoreError.h"
