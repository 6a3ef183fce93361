#!/usr/bin/env python3
"""Writes a tiny Whisper model in the model hub's layout (model.bin, config.json, vocabulary.txt)
with seeded random weights, and probes.json: for each tensor the speech runtime must receive, its
shape, its element type and a few of its values, worked out here from the hub's layout.

Usage: make_tiny_whisper_model.py OUTPUT_FOLDER [--seed N]
"""
import json
import os
import random
import struct
import sys

STATE, HEADS, LAYERS, MELS = 8, 2, 2, 80
AUDIO_CTX, TEXT_CTX = 1500, 448
TEXT_TOKENS = 50257
LANGUAGES = 99
VOCAB = 51865

F32, I8, I16, F16 = 0, 1, 2, 4


def byte_alphabet():
    printable = list(range(ord("!"), ord("~") + 1)) + list(range(0xA1, 0xAD)) + list(range(0xAE, 0x100))
    table, extra = {}, 0
    for b in range(256):
        if b in printable:
            table[b] = chr(b)
        else:
            table[b] = chr(256 + extra)
            extra += 1
    return table


def vocabulary():
    alphabet = byte_alphabet()
    tokens = [alphabet[b] for b in range(256)]
    # A few real words, one of them Cyrillic, so that the byte decoding is checked.
    for word in (" the", " weather", " привет", " nice"):
        tokens.append("".join(alphabet[b] for b in word.encode("utf-8")))
    while len(tokens) < TEXT_TOKENS:
        tokens.append("t%d" % len(tokens))
    tokens += ["<|endoftext|>", "<|startoftranscript|>"]
    tokens += ["<|lang%d|>" % i for i in range(LANGUAGES)]
    tokens += ["<|translate|>", "<|transcribe|>", "<|startoflm|>", "<|startofprev|>", "<|nocaptions|>",
               "<|notimestamps|>"]
    i = 0
    while len(tokens) < VOCAB:
        tokens.append("<|%.2f|>" % (i * 0.02))
        i += 1
    return tokens


class Model:
    def __init__(self, rng):
        self.rng = rng
        self.vars = {}  # name -> (shape, dtype, values as stored, values as floats)

    def add(self, name, shape, dtype=F16, centre=0.0, spread=0.5):
        n = 1
        for d in shape:
            n *= d
        values = [centre + self.rng.uniform(-spread, spread) for _ in range(n)]
        if dtype == F16:
            stored = list(struct.unpack("<%de" % n, struct.pack("<%de" % n, *values)))
            floats = stored
        elif dtype == I8:
            rows, cols = shape[0], n // shape[0]
            q = [self.rng.randint(-127, 127) for _ in range(n)]
            scale = [self.rng.uniform(50.0, 200.0) for _ in range(rows)]
            scale = list(struct.unpack("<%df" % rows, struct.pack("<%df" % rows, *scale)))
            self.vars[name + "_scale"] = ((rows,), F32, scale, scale)
            stored, floats = q, [q[i] / scale[i // cols] for i in range(n)]
        else:
            stored = list(struct.unpack("<%df" % n, struct.pack("<%df" % n, *values)))
            floats = stored
        self.vars[name] = (tuple(shape), dtype, stored, floats)

    def replace(self, name, first, values):
        shape, dtype, stored, floats = self.vars[name]
        fmt = "e" if dtype == F16 else "f"
        values = list(struct.unpack("<%d%s" % (len(values), fmt), struct.pack("<%d%s" % (len(values), fmt), *values)))
        stored[first:first + len(values)] = values
        floats[first:first + len(values)] = values

    def scalar(self, name, value, dtype=I16):
        self.vars[name] = ((), dtype, [value], [float(value)])

    def linear(self, name, rows, cols, dtype=F16):
        self.add(name + "/weight", (rows, cols), dtype)
        self.add(name + "/bias", (rows,), F32)

    def norm(self, name):
        self.add(name + "/gamma", (STATE,), F32, centre=1.0, spread=0.2)
        self.add(name + "/beta", (STATE,), F32, spread=0.2)

    def write(self, path, aliases):
        fmt = {F32: "f", I8: "b", I16: "h", F16: "e"}
        size = {F32: 4, I8: 1, I16: 2, F16: 2}

        def string(s):
            b = s.encode("utf-8")
            return struct.pack("<H", len(b) + 1) + b + b"\0"

        with open(path, "wb") as out:
            out.write(struct.pack("<I", 6) + string("WhisperSpec") + struct.pack("<I", 3))
            out.write(struct.pack("<I", len(self.vars)))
            for name in sorted(self.vars):
                shape, dtype, stored, _ = self.vars[name]
                out.write(string(name) + struct.pack("<B", len(shape)))
                for d in shape:
                    out.write(struct.pack("<I", d))
                out.write(struct.pack("<BI", dtype, len(stored) * size[dtype]))
                out.write(struct.pack("<%d%s" % (len(stored), fmt[dtype]), *stored))
            out.write(struct.pack("<I", len(aliases)))
            for alias, target in aliases:
                out.write(string(alias) + string(target))


def build(rng):
    m = Model(rng)
    d = STATE
    m.scalar("encoder/num_heads", HEADS)
    m.add("encoder/conv1/weight", (d, MELS, 3))
    m.add("encoder/conv1/bias", (d,), F32)
    m.add("encoder/conv2/weight", (d, d, 3))
    m.add("encoder/conv2/bias", (d,), F32)
    m.add("encoder/position_encodings/encodings", (AUDIO_CTX, d), F32)
    m.norm("encoder/layer_norm")
    for i in range(LAYERS):
        p = "encoder/layer_%d" % i
        m.norm(p + "/self_attention/layer_norm")
        m.linear(p + "/self_attention/linear_0", 3 * d, d)
        m.linear(p + "/self_attention/linear_1", d, d)
        m.norm(p + "/ffn/layer_norm")
        # Other element types the hub's files may use: quantised and single precision.
        m.linear(p + "/ffn/linear_0", 4 * d, d, I8 if i == 1 else F16)
        m.linear(p + "/ffn/linear_1", d, 4 * d, F32 if i == 1 else F16)
    m.scalar("decoder/num_heads", HEADS)
    m.scalar("decoder/scale_embeddings", 0, I8)
    m.add("decoder/embeddings/weight", (VOCAB, d))
    m.add("decoder/position_encodings/encodings", (TEXT_CTX, d), F32)
    m.norm("decoder/layer_norm")
    for i in range(LAYERS):
        p = "decoder/layer_%d" % i
        m.norm(p + "/self_attention/layer_norm")
        m.linear(p + "/self_attention/linear_0", 3 * d, d)
        m.linear(p + "/self_attention/linear_1", d, d)
        m.norm(p + "/attention/layer_norm")
        m.linear(p + "/attention/linear_0", d, d)
        m.linear(p + "/attention/linear_1", 2 * d, d)
        m.linear(p + "/attention/linear_2", d, d)
        m.norm(p + "/ffn/layer_norm")
        m.linear(p + "/ffn/linear_0", 4 * d, d)
        m.linear(p + "/ffn/linear_1", d, 4 * d)
    # Random weights would ramble up to the context's end, over and over at rising temperatures:
    # minutes per request. The last norm's output leans on one direction; the end-of-text token's
    # embedding points along it, and " the" nearly so for the first token, where the end is not
    # allowed. Each answer is then " the", surely enough that no retry follows.
    m.replace("decoder/layer_norm/gamma", 0, [0.05] * d)
    m.replace("decoder/layer_norm/beta", 0, [1.0] * d)
    m.replace("decoder/embeddings/weight", TEXT_TOKENS * d, [3.0] * d)
    m.replace("decoder/embeddings/weight", 256 * d, [2.5] * d)
    return m


def expected_tensors(m):
    """The runtime's tensors: name -> (source, first row, row count, shape fastest first, half)."""
    d = STATE
    t = {}

    def norm(to, source):
        t[to + ".weight"] = (source + "/gamma", 0, d, [d], False)
        t[to + ".bias"] = (source + "/beta", 0, d, [d], False)

    def linear(to, source, rows_in, rows_out, part=0, bias=True):
        first = part * rows_out
        t[to + ".weight"] = (source + "/weight", first, rows_out, [rows_in, rows_out], True)
        if bias:
            t[to + ".bias"] = (source + "/bias", first, rows_out, [rows_out], False)

    t["encoder.positional_embedding"] = ("encoder/position_encodings/encodings", 0, AUDIO_CTX, [d, AUDIO_CTX], False)
    t["encoder.conv1.weight"] = ("encoder/conv1/weight", 0, d, [3, MELS, d], True)
    t["encoder.conv1.bias"] = ("encoder/conv1/bias", 0, d, [1, d], False)
    t["encoder.conv2.weight"] = ("encoder/conv2/weight", 0, d, [3, d, d], True)
    t["encoder.conv2.bias"] = ("encoder/conv2/bias", 0, d, [1, d], False)
    norm("encoder.ln_post", "encoder/layer_norm")
    for i in range(LAYERS):
        to, fr = "encoder.blocks.%d" % i, "encoder/layer_%d" % i
        norm(to + ".attn_ln", fr + "/self_attention/layer_norm")
        linear(to + ".attn.query", fr + "/self_attention/linear_0", d, d, 0)
        linear(to + ".attn.key", fr + "/self_attention/linear_0", d, d, 1, bias=False)
        linear(to + ".attn.value", fr + "/self_attention/linear_0", d, d, 2)
        linear(to + ".attn.out", fr + "/self_attention/linear_1", d, d)
        norm(to + ".mlp_ln", fr + "/ffn/layer_norm")
        linear(to + ".mlp.0", fr + "/ffn/linear_0", d, 4 * d)
        linear(to + ".mlp.2", fr + "/ffn/linear_1", 4 * d, d)
    t["decoder.positional_embedding"] = ("decoder/position_encodings/encodings", 0, TEXT_CTX, [d, TEXT_CTX], False)
    t["decoder.token_embedding.weight"] = ("decoder/embeddings/weight", 0, VOCAB, [d, VOCAB], True)
    norm("decoder.ln", "decoder/layer_norm")
    for i in range(LAYERS):
        to, fr = "decoder.blocks.%d" % i, "decoder/layer_%d" % i
        norm(to + ".attn_ln", fr + "/self_attention/layer_norm")
        linear(to + ".attn.query", fr + "/self_attention/linear_0", d, d, 0)
        linear(to + ".attn.key", fr + "/self_attention/linear_0", d, d, 1, bias=False)
        linear(to + ".attn.value", fr + "/self_attention/linear_0", d, d, 2)
        linear(to + ".attn.out", fr + "/self_attention/linear_1", d, d)
        norm(to + ".cross_attn_ln", fr + "/attention/layer_norm")
        linear(to + ".cross_attn.query", fr + "/attention/linear_0", d, d)
        linear(to + ".cross_attn.key", fr + "/attention/linear_1", d, d, 0, bias=False)
        linear(to + ".cross_attn.value", fr + "/attention/linear_1", d, d, 1)
        linear(to + ".cross_attn.out", fr + "/attention/linear_2", d, d)
        norm(to + ".mlp_ln", fr + "/ffn/layer_norm")
        linear(to + ".mlp.0", fr + "/ffn/linear_0", d, 4 * d)
        linear(to + ".mlp.2", fr + "/ffn/linear_1", 4 * d, d)

    probes = {}
    for name, (source, first, rows, ne, half) in t.items():
        shape, _, _, floats = m.vars[source]
        row = len(floats) // shape[0]
        values = floats[first * row:(first + rows) * row]
        picks = sorted({0, len(values) // 3, len(values) // 2 + 1, len(values) - 1})
        probes[name] = {"ne": ne, "half": half, "probes": [[i, values[i]] for i in picks]}
    return probes


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 1
    os.makedirs(folder, exist_ok=True)
    m = build(random.Random(seed))
    # The output projection shares the embedding's values; the hub's files store it as an alias.
    m.write(os.path.join(folder, "model.bin"), [("decoder/projection/weight", "decoder/embeddings/weight")])
    tokens = vocabulary()
    with open(os.path.join(folder, "vocabulary.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(tokens) + "\n")
    with open(os.path.join(folder, "config.json"), "w", encoding="utf-8") as out:
        json.dump({"suppress_ids": [], "suppress_ids_begin": [220, 50257],
                   "lang_ids": list(range(50259, 50259 + LANGUAGES))}, out, indent=2)
    with open(os.path.join(folder, "probes.json"), "w", encoding="utf-8") as out:
        json.dump({"params": {"n_vocab": VOCAB, "n_audio_ctx": AUDIO_CTX, "n_audio_state": STATE,
                              "n_audio_head": HEADS, "n_audio_layer": LAYERS, "n_text_ctx": TEXT_CTX,
                              "n_text_state": STATE, "n_text_head": HEADS, "n_text_layer": LAYERS,
                              "n_mels": MELS, "text_tokens": TEXT_TOKENS},
                   "tensors": expected_tensors(m)}, out)


if __name__ == "__main__":
    main()
