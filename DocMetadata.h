#pragma once

#include "DocConvert.h"

#include <string>

// The metadata block's parts beyond reading it (DocConvert::ExtractMetadataValues):
// the markers and contents of the body, the password key and scramble, and
// the block that the document properties write.

// The nine fields of the document properties, in block order.
struct MetadataFields {
    std::string title;
    std::string subtitle;
    std::string version;
    std::string author;
    std::string company;
    std::string address;
    std::string copyright;
    std::string password;  // in clear; written scrambled
    std::string comment;
};

// The body with every "[%key]" marker replaced by its value and the last
// "[%toc]" marker replaced by a contents list of the headings after the first.
std::string fillMarkersAndContents(const char* a_body, size_t a_size, const DocConvert::MetaData& a_metaData);

// The setting MetadataPasswordKey: ten ASCII characters, else the built-in key.
std::string metadataPasswordKey();
const char* defaultMetadataPasswordKey();

// The stored form of a password: each byte XOR the key, as hexadecimal.
std::string scramblePassword(const std::string& a_password);

// a_document with its block rewritten from a_fields; a "template" entry
// takes a_templateChoice unless that is the default template.
std::string composeMetadataBlock(const std::string& a_document, const MetadataFields& a_fields,
                                 const std::string& a_templateChoice);
