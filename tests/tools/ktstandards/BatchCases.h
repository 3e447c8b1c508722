// The drawings and standards files the batch checker's tests run on, built with the database.
#pragma once

#include <string>

namespace kt::test::batch {

/// Writes every input of the tests into `dir`: standards files (office.dxf, extra.dxf,
/// standards/site-standards.dxf), drawings associated with them in the ways drawings are
/// (a moved file with a "\" path, a relative "\" path, two files), drawings without usable
/// standards and a cut file. The same call always writes the same bytes.
void writeInputs(const std::string& dir);

}  // namespace kt::test::batch
