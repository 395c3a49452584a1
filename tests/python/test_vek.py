"""The vek module against vek-cli: the same engine behind two doors must give the same numbers."""

import glob
import json
import math
import os
import subprocess
import threading
import time

import numpy as np
import pytest

import vek

CLI = os.environ["VEK_CLI"]
EXAMPLES = sorted(glob.glob(os.path.join(os.environ["VEK_EXAMPLES"], "*.vek")))


def cli_json(*args):
    run = subprocess.run([CLI, "calc", *args, "--json"], capture_output=True, text=True, check=True)
    return json.loads(run.stdout)["symbols"]


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


def cli_number(v):
    return float(v) if isinstance(v, str) else v  # "nan", "inf", "-inf" are written as strings


@pytest.mark.parametrize("path", EXAMPLES, ids=os.path.basename)
def test_every_symbol_matches_the_command_line_bit_for_bit(path):
    expected = cli_json(path, "--set", "Vout=5", "--set", "ad=1")
    d = vek.Design.open(path)
    d.set("Vout", 5)
    d.set("ad", 1)
    assert len(expected) == len(d.names())
    for name, e in expected.items():
        s = d[name]
        assert same(s.value, cli_number(e["value"])), name
        assert same(s.calculated, cli_number(e["calculated"])), name
        assert (s.active, s.user_set, s.message) == (e["active"], e["userSet"], e["message"]), name


def test_text_values_take_si_prefixes_and_records_carry_units_and_ranges():
    d = vek.Design()
    d.set_many({"L0": "4.7u", "Fs": "350k"})
    assert d["L0"].value == 4.7e-6 and d["L0"].user_set
    assert d["Fs"].value == 350e3
    assert d["Fs"].unit == "kHz" and d["Fs"].scale == 1e3
    assert d["Fsamp"].active is False
    rec = d["Vout"].recommended
    assert rec is None or rec[0] < rec[1]


@pytest.mark.parametrize(
    "call, error, words",
    [
        (lambda d: d.set("Voutt", 5), KeyError, "did you mean Vout"),
        (lambda d: d["nonsense"], KeyError, "unknown symbol"),
        (lambda d: d.set("Vout", "5 volts"), ValueError, "Vout"),
        (lambda d: d.set("ad", 2), ValueError, "not a member"),
        (lambda d: d.set("Vout", float("inf")), ValueError, "Vout"),
        (lambda d: d.set("top", 12), ValueError, "Generic"),
        (lambda d: d.coefficients("sideways"), ValueError, "sideways"),
        (lambda d: d.set("Vout", [5]), TypeError, "number"),
    ],
)
def test_errors_raise_with_the_command_lines_words_and_change_nothing(call, error, words):
    d = vek.Design()
    before = [(d[n].value, d[n].user_set) for n in d.names()]
    with pytest.raises(error) as raised:
        call(d)
    assert words in str(raised.value)
    assert before == [(d[n].value, d[n].user_set) for n in d.names()]


def test_set_many_checks_everything_before_entering_anything():
    d = vek.Design()
    with pytest.raises(KeyError):
        d.set_many({"Vout": 5, "Fss": 1})
    assert not d["Vout"].user_set


def test_response_and_stability_agree_with_each_other():
    d = vek.Design()
    r = d.response()
    f, gain, phase = r["frequency"], r["loop_gain"], r["loop_phase"]
    assert f.dtype == np.float64 and len(f) == len(gain) == len(phase) > 100
    st = d.stability()
    # The crossover read from the arrays (where the loop gain passes 0 dB) is the one reported.
    i = int(np.argmax(gain < 0))
    fx = np.exp(np.interp(0, [gain[i], gain[i - 1]], [np.log(f[i]), np.log(f[i - 1])]))
    assert fx == pytest.approx(st["crossover"], rel=0.02)
    assert 180 + np.interp(np.log(st["crossover"]), np.log(f), phase) == pytest.approx(st["phase_margin"], abs=1)
    assert st["ok"] and not st["reasons"]


def test_coefficients_and_summary_match_the_command_line():
    d = vek.Design()
    d.set("ad", 1)
    run = subprocess.run([CLI, "coeffs", "--set", "ad=1", "--kind", "TiFloat"], capture_output=True, check=True)
    assert d.coefficients("TiFloat").encode() == run.stdout
    run = subprocess.run([CLI, "summary", "--set", "ad=1", "--markup"], capture_output=True, text=True, check=True)
    assert d.summary_markup() == run.stdout


def test_save_undo_redo(tmp_path):
    d = vek.Design()
    d.set("Vout", 5)
    d.set("Io", 2)
    assert d.undo() and not d["Io"].user_set and d["Vout"].value == 5
    assert d.redo() and d["Io"].value == 2
    path = tmp_path / "d.vek"
    d.save(str(path))
    again = vek.Design.open(str(path))
    assert again["Io"].value == 2 and again["Vout"].value == 5
    with pytest.raises(RuntimeError):
        vek.Design.open(str(tmp_path / "missing.vek"))


def test_recalculations_of_two_threads_overlap():
    # Each thread's recalculation runs without the interpreter's lock: intervals of the two
    # threads' set() calls overlap in time.
    spans = {0: [], 1: []}

    def work(k):
        d = vek.Design()
        for i in range(60):
            t0 = time.perf_counter()
            d.set("Vout", 3 + 0.01 * i + k)
            spans[k].append((t0, time.perf_counter()))

    threads = [threading.Thread(target=work, args=(k,)) for k in (0, 1)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    overlaps = sum(1 for a in spans[0] for b in spans[1] if a[0] < b[1] and b[0] < a[1])
    assert overlaps > 0


def phase_margin_of(sets):
    """A built board: the default buck with its filter and switching frequency as sampled."""
    d = vek.Design()
    d.set_many(sets)
    return d.stability()["phase_margin"]


def samples(count, seed):
    base = vek.Design()
    l0, c0, fs = base["L0"].value, base["C0"].value, base["Fs"].value
    rng = np.random.default_rng(seed)
    return [
        {"L0": l0 * f1, "C0": c0 * f2, "Fs": fs * f3}
        for f1, f2, f3 in zip(rng.uniform(0.8, 1.2, count), rng.uniform(0.8, 1.2, count), rng.uniform(0.95, 1.05, count))
    ]


def test_map_designs_gives_the_serial_results_on_a_process_pool():
    from vek.distributed import map_designs

    inputs = samples(200, seed=7)
    assert map_designs(phase_margin_of, inputs, workers=2) == [phase_margin_of(x) for x in inputs]


def test_map_designs_on_a_local_dask_cluster_gives_the_serial_statistics():
    distributed = pytest.importorskip("dask.distributed")
    from vek.distributed import map_designs

    inputs = samples(400, seed=11)
    serial = np.array([phase_margin_of(x) for x in inputs])
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            clustered = np.array(map_designs(phase_margin_of, inputs, client=client))
    np.testing.assert_array_equal(clustered, serial)
    assert clustered.mean() == serial.mean() and clustered.std() == serial.std()
