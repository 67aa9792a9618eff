// The digest that names an inline style in a Content-Security-Policy.
#pragma once

#include <string>
#include <string_view>

namespace dravelin::report {

// The SHA-256 digest (FIPS 180-4) of `bytes`, in base64 with its padding
// (RFC 4648): the form of a policy's 'sha256-...' source.
std::string Sha256Base64(std::string_view bytes);

}  // namespace dravelin::report
