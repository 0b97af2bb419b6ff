#!/usr/bin/env python3
"""Reads Prometheus text from standard input with prometheus_client's own parser (Debian's
python3-prometheus-client) and writes every sample as JSON: [[name, {labels}, value], ...].
A text the parser refuses ends with its error and exit status 1."""
import json
import sys

from prometheus_client.parser import text_string_to_metric_families

try:
    samples = [[s.name, s.labels, s.value]
               for family in text_string_to_metric_families(sys.stdin.read())
               for s in family.samples]
except Exception as error:  # the parser raises ValueError and others on bad text
    print(f"not Prometheus text: {error}", file=sys.stderr)
    sys.exit(1)
json.dump(samples, sys.stdout)
