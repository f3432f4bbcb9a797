// The stand-in host's core (placeholder until the host lands).
