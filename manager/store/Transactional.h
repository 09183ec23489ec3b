#pragma once

// The store's databases use the transaction helper both programs share.
#include "shared/sql/Transactional.h"
