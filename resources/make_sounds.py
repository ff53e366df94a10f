#!/usr/bin/env python3
# Makes the client's two sounds into resources/sounds: a rising two-note chime for a chat request
# and a short soft tick for a new chat line. 16-bit mono PCM at 22,050 Hz, no outside recordings.
import math, os, struct, wave

RATE = 22050
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sounds')

def tone(freq, seconds, volume):
    n = int(RATE * seconds)
    samples = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.01)
        decay = math.exp(-4.0 * t / seconds)
        value = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        samples.append(volume * attack * decay * value / 1.3)
    return samples

def write(name, samples):
    os.makedirs(out, exist_ok=True)
    with wave.open(os.path.join(out, name), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<h', int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))

write('chatreq.wav', tone(660, 0.18, 0.6) + tone(880, 0.35, 0.6))
write('chatline.wav', tone(1320, 0.08, 0.4))
