// Checking drawings in several processes of this program at once.
#pragma once

#include <QStringList>
#include <QVector>
#include <functional>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchResult.h"
#include "Result.h"

namespace kt::batch {

class BatchChecker;

/// The hidden first argument that makes ktstandards a worker of another ktstandards.
constexpr const char* kWorkerArgument = "--kt-worker";

/// Starts `workers` copies of this program with `arguments` (the parent's own, as the bytes
/// it was given, so that no file name goes through a text encoding) and deals the drawings
/// one to each worker before handing any a few ahead (one more for every result, so that
/// no worker waits for the parent): with as many drawings as workers, all work at once. A
/// worker that stops leaves its current drawing as an error; its other drawings go to the
/// others. The results come back in input order whatever the order they finished in. Fails
/// when a worker could not start its module (nothing was checked then).
/// With `started` (a checker of this process whose module runs, see canForkWorkers) the
/// workers are copies of this process that use it, and pay for no start of their own.
Result<> runInWorkers(const std::vector<std::string>& arguments, const QStringList& drawings,
                      int workers, BatchChecker* started,
                      const std::function<void(int done)>& progress,
                      QVector<DrawingResult>& results);

/// True when this process may be copied (fork without exec) to make workers: it has no
/// thread but the calling one.
bool canForkWorkers();

/// The worker's side: a message saying it is ready (or why it cannot be), then for each
/// drawing number read from standard input a message with the drawing's result. Needs a
/// QApplication.
int workerMain(const BatchOptions& options);

}  // namespace kt::batch
