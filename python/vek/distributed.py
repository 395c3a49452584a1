"""Design-space runs that scale out: the same function over many inputs, in batches.

With a dask.distributed client the batches go to the cluster's workers; without one they run on a
local process pool. Every worker builds its own vek.Design objects; nothing is shared between
processes but the inputs and the results, so the function and its inputs must pickle (a function
defined at module level, plain numbers, dicts and lists).
"""

import concurrent.futures
import os


def _run_batch(job):
    fn, batch = job
    return [fn(item) for item in batch]


def _run_batch_of(batch, fn):
    return [fn(item) for item in batch]


def default_batch_size(count, workers):
    """Enough batches to keep every worker busy to the end (four per worker), each large enough
    that scheduling one costs little beside evaluating it (a design evaluation takes about a
    millisecond; a batch of a few hundred keeps the overhead below a few per cent)."""
    return max(1, min(2000, -(-count // (4 * max(1, workers)))))


def map_designs(fn, inputs, client=None, batch_size=None, workers=None):
    """Returns [fn(x) for x in inputs], in order, evaluated in parallel batches.

    fn      -- a picklable function of one input, e.g. one building a vek.Design, setting values
               and returning figures of it
    client  -- a dask.distributed.Client; None runs on a local process pool of `workers`
               processes (default: the machine's cores)
    """
    inputs = list(inputs)
    if not inputs:
        return []
    if client is not None:
        workers = workers or max(1, len(client.scheduler_info().get("workers", {})))
    else:
        workers = workers or os.cpu_count() or 1
    size = batch_size or default_batch_size(len(inputs), workers)
    jobs = [(fn, inputs[i : i + size]) for i in range(0, len(inputs), size)]
    if client is not None:
        # Each batch travels as its own argument: dask would read a (function, ...) tuple as a task.
        batches = client.gather(client.map(_run_batch_of, [batch for _, batch in jobs], fn=fn, pure=False))
    else:
        with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
            batches = list(pool.map(_run_batch, jobs))
    return [result for batch in batches for result in batch]
