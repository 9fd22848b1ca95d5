// The heights' floats as text, in the shortest form that reads back to
// the same float: the digits from fmt's own conversion (Dragonbox), once per
// value, laid out as the CSV and the JSON have always had them.  Each
// routine writes at most 15 characters from `p` but needs room for 32 (it
// copies in blocks), and returns the end.  float_text_check compares both
// with the libraries' own output for every finite float.
#pragma once

namespace ebbon_host {

// As fmt's "{}" writes a float: 47, 6.64, 0.0001, 1e-05, 1.2345678e+16, nan, inf.
char* csv_float(char* p, float x);

// As nlohmann's dump writes a float: 47.0, 6.64, 0.0001, 1e-05, 1.234567e+06;
// null for a non-finite one.
char* json_float(char* p, float x);

}  // namespace ebbon_host
