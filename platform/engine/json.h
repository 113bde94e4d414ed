// The JSON documents every layer reads and writes its records and payloads with.
#pragma once

#include <nlohmann/json.hpp>
